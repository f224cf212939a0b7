/*
 * Decides groups, merges, scores and draws on plain integers, keeping no state between calls.
 * Group is the base: it collects the connected buildings of one type, Merges judges their number,
 * and WouldMerge repeats both on a copy of the board until the chain ends. Randomness comes in
 * through the caller's function, so the same weights and rolls lead to the same draw.
 */
#include "board/RuleBook.h"

#include <algorithm>
#include <utility>

namespace pz::RuleBook {

namespace {
int TypeAt(const Board& board, Cell cell) {
    // Does no bounds check: callers test OnBoard first or pass cells that come from Neighbours.
    return board[cell.x][cell.y];
}

bool Contains(const std::vector<Cell>& cells, Cell cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}
}  // namespace

Board EmptyBoard() {
    Board board;
    for (auto& column : board) {
        // Type 0 is a real building, so a zeroed array would not be an empty board.
        column.fill(kEmpty);
    }
    return board;
}

bool OnBoard(Cell cell) {
    return cell.x >= 0 && cell.x < kSize && cell.y >= 0 && cell.y < kSize;
}

std::vector<Cell> Neighbours(Cell cell) {
    std::vector<Cell> result;
    for (const Cell next : {Cell{cell.x + 1, cell.y}, Cell{cell.x, cell.y - 1},
                            Cell{cell.x - 1, cell.y}, Cell{cell.x, cell.y + 1}}) {
        if (OnBoard(next)) {
            result.push_back(next);
        }
    }
    return result;
}

std::vector<Cell> Group(const Board& board, Cell start) {
    if (!OnBoard(start) || TypeAt(board, start) == kEmpty) {
        return {};
    }
    const int type = TypeAt(board, start);
    std::vector<Cell> visited{start};
    std::vector<Cell> group{start};
    std::vector<Cell> toCheck = Neighbours(start);
    // Every tile is checked once: a tile of another type ends its branch.
    while (!toCheck.empty()) {
        // A copy, because push_back below may move the list's storage.
        const Cell item = toCheck.front();
        if (TypeAt(board, item) == type) {
            group.push_back(item);
            for (const Cell next : Neighbours(item)) {
                // Looking in both lists keeps a cell from being queued twice, for example when two
                // group members share a neighbour. A double entry would inflate the group size and
                // so the merge and its score.
                if (!Contains(toCheck, next) && !Contains(visited, next)) {
                    toCheck.push_back(next);
                }
            }
        }
        visited.push_back(item);
        toCheck.erase(toCheck.begin());
    }
    return group;
}

bool CanMerge(int type) {
    // With a top type of 7, type 6 is the highest that merges, and its result is a 7.
    return type != kEmpty && type < kTopType;
}

bool Merges(int type, std::size_t groupSize) {
    return CanMerge(type) && groupSize >= static_cast<std::size_t>(kMinGroup);
}

int BuildingScore(std::span<const int> scores, int type) {
    if (type < 0 || type >= static_cast<int>(scores.size())) {
        return 0;
    }
    return scores[type];
}

MergeScore ScoreMerge(std::span<const int> scores, int type, int groupSize, int chainDepth) {
    // Five buildings of a type worth 10, whose next type is worth 30, show 30 + 2 * 10 = 50; as
    // the second merge of a chain they add 100.
    const int shown =
        BuildingScore(scores, type + 1) + (groupSize - kMinGroup) * BuildingScore(scores, type);
    return {shown, shown * chainDepth};
}

int DrawType(std::span<const int> weights, const RandomSource& random) {
    if (weights.empty()) {
        return 0;
    }
    std::vector<std::pair<int, int>> sorted;
    for (std::size_t type = 0; type < weights.size(); ++type) {
        sorted.emplace_back(static_cast<int>(type), weights[type]);
    }
    // Not a stable sort: equal weights keep the order this sort leaves them
    // in, which the recorded games depend on.
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    int total = 0;
    for (const auto& entry : sorted) {
        total += entry.second;
    }
    int roll = total > 0 ? random(total) : 0;
    // Weights 5, 1, 3 are walked as type 1, type 2, type 0 with a total of 9. A roll of 3 goes to
    // 2, then to -1, and picks type 2; a roll of 4 goes to 3, 0, then -5, and picks type 0.
    for (const auto& [type, weight] : sorted) {
        roll -= weight;
        if (roll < 0) {
            return type;
        }
    }
    return sorted.back().first;
}

std::vector<Cell> WouldMerge(const Board& board, Cell at, int type) {
    std::vector<Cell> merged;
    if (!OnBoard(at) || board[at.x][at.y] != kEmpty || type == kEmpty) {
        return merged;
    }
    Board after = board;
    after[at.x][at.y] = type;
    // Each round raises the type at the built tile by one, so the loop ends at the top type at the
    // latest. A 1 built beside two 1s becomes a 2; if two 2s also touch that tile, it becomes a 3,
    // and four cells are listed.
    while (CanMerge(after[at.x][at.y])) {
        const int current = after[at.x][at.y];
        const std::vector<Cell> group = Group(after, at);
        if (!Merges(current, group.size())) {
            break;
        }
        for (const Cell cell : group) {
            // The built tile is where the merged building stands, so it is neither listed nor
            // emptied.
            if (cell == at) {
                continue;
            }
            merged.push_back(cell);
            after[cell.x][cell.y] = kEmpty;
        }
        after[at.x][at.y] = current + 1;
    }
    return merged;
}

}  // namespace pz::RuleBook
