#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

// The board's rules over plain building types, free of the engine: which
// buildings form a group, when a group merges, what a merge scores and which
// type the queue draws next. The grid animates what these decide.
namespace pz::RuleBook {

inline constexpr int kSize = 5;
inline constexpr int kEmpty = -1;
inline constexpr int kMinGroup = 3;
// The top building type: it merges no more.
inline constexpr int kTopType = 7;

struct Cell {
    int x = 0;
    int y = 0;
    bool operator==(const Cell&) const = default;
};

// The building type on each tile, board[x][y], kEmpty where there is none.
using Board = std::array<std::array<int, kSize>, kSize>;

Board EmptyBoard();
bool OnBoard(Cell cell);

// The tiles beside `cell` in the order the board links them: x + 1, y - 1,
// x - 1, y + 1 (the ones off the board left out).
std::vector<Cell> Neighbours(Cell cell);

// The buildings of `start`'s type joined to it through their sides: `start`
// first, then breadth first in neighbour order. Empty for an empty tile or
// one off the board.
std::vector<Cell> Group(const Board& board, Cell start);

// Whether a building of `type` can merge at all: not empty, below the top.
bool CanMerge(int type);
// Whether a group of `groupSize` buildings of `type` merges.
bool Merges(int type, std::size_t groupSize);

// The points for a building of `type` from the score table; 0 for a type
// the table does not hold.
int BuildingScore(std::span<const int> scores, int type);

struct MergeScore {
    int shown = 0;  // the popup's figure
    int added = 0;  // what the score gains: `shown` times the chain depth
};
// A merge of `groupSize` buildings of `type`, `chainDepth` merges into its
// chain (1 for the first): the new building's points plus the points of
// each building beyond three.
MergeScore ScoreMerge(std::span<const int> scores, int type, int groupSize, int chainDepth);

// The buildings already standing that would merge away if a building of
// `type` were built on the free tile `at`: its group, then each group the
// merged building forms in turn (a chain), in the order they would go.
// Empty when nothing would merge, and for a tile that is taken or off the
// board. The board's own merges follow the same steps (Grid::MergeBlocks).
std::vector<Cell> WouldMerge(const Board& board, Cell at, int type);

// Returns a whole number drawn evenly from [0, bound); bound > 0.
using RandomSource = std::function<int(int bound)>;

// The queue's next type, drawn with probability weight / total over the
// types 0 .. weights.size() - 1. The types are ordered by weight, lightest
// first, and the roll walks that order; with every weight zero the last of
// the order is taken without a roll, and with no weights at all type 0.
int DrawType(std::span<const int> weights, const RandomSource& random);

}  // namespace pz::RuleBook
