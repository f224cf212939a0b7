#pragma once

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace pz {
class Grid;
class SharedGameData;
}  // namespace pz

namespace pz::test {

// A board with its queue and counters: what the store holds for the saved
// game, or what is on screen. Tiles in the board's order (index x * 5 + y),
// -1 for an empty tile; a queue entry the board does not show is -1.
struct SavedGame {
    static constexpr int kTiles = 25;
    static constexpr int kQueue = 3;

    std::array<int, kTiles> tiles{};
    std::array<int, kQueue> queue{};
    int population = 0;
    int jokerCards = 0;
    int jokerPoints = 0;
    int jokerPointLimit = 0;
    bool isGameSaved = false;  // only from the store

    // Through GameState, from the store attached to it.
    static SavedGame FromStore();
    // The live board and counters.
    static SavedGame FromBoard(const Grid& grid, const SharedGameData& data);
    // The same board from a `dump` line of the binary; false when it has none.
    static bool FromDump(const nlohmann::json& dump, SavedGame& out);

    bool IsFull() const;
    // Tiles, queue and counters; not the saved-game flag.
    bool SameBoard(const SavedGame& other) const;
    // Tiles, counters and the first `queueEntries` queue entries.
    bool SameTurn(const SavedGame& other, int queueEntries) const;
    std::string Describe() const;
};

}  // namespace pz::test
