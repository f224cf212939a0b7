#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pz {

// One finished game in the list of the best ones.
struct ScoreEntry {
    int population = 0;
    int highestBuilding = 0;  // building type
    int turns = 0;
    int merges = 0;
    int longestChain = 0;   // merges set off by one placement
    std::int64_t date = 0;  // seconds since 1970, UTC

    bool operator==(const ScoreEntry&) const = default;
};

// The ranking of the best games: by population, the earlier game first
// among equals, at most kLength of them.
class ScoreHistory {
  public:
    static constexpr std::size_t kLength = 10;

    // Puts `entry` into `best` (best first) and returns its place from 1, or
    // 0 when it does not make the list (which then stays as it was).
    static int Insert(std::vector<ScoreEntry>& best, const ScoreEntry& entry);
};

}  // namespace pz
