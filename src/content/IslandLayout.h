#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace pz {

// The surroundings of the board as a map of unit cells: a little island of
// grass with trees, bushes and rocks around the 5 x 5 board, a bay under the
// queue pier on the board's -x side, and a ring of sea. The cells are
// grouped into blocks, angular sectors around the board that rise and sink
// as one; Blocks() lists them in rise order. The map is fixed (hashed from
// the cell coordinates, no random numbers), so every level looks the same.
class IslandLayout {
  public:
    enum class Kind : std::uint8_t { Ground, Water, Rock };
    enum class Plant : std::uint8_t { None, Tree, Bush };

    struct Cell {
        int x = 0;  // world x and z of the cell's centre
        int z = 0;
        Kind kind = Kind::Ground;
        float top = 0.0f;  // world y of the column's top face
        int variant = 0;   // look of the column
        Plant plant = Plant::None;
        int plantVariant = 0;
        glm::vec2 plantOffset{0.0f};  // from the cell's centre, in x and z
        float plantTurn = 0.0f;       // radians about y
        float plantScale = 1.0f;
    };

    struct Block {
        glm::vec3 position{0.0f};  // world; the cells hang below it
        std::vector<Cell> cells;
    };

    static constexpr int kBlockCount = 12;
    // Top of the sea, below the queue pier's deck.
    static constexpr float kSeaLevel = -0.75f;

    static const std::vector<Block>& Blocks();

    // The cells the board and the queue pier stand on; no block covers them.
    static bool IsBoard(int x, int z);
    static bool IsQueuePier(int x, int z);

  private:
    static std::vector<Block> Build();
    static bool IsBay(int x, int z);
    static bool IsLand(int x, int z);
    static bool IsSea(int x, int z);
    static bool TouchesLand(int x, int z);
    static Cell MakeCell(int x, int z);
    static void AddPlant(Cell& cell);
    static int SectorOf(int x, int z);
};

}  // namespace pz
