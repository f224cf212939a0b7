#include "core/ScoreHistory.h"

#include <algorithm>

namespace pz {

int ScoreHistory::Insert(std::vector<ScoreEntry>& best, const ScoreEntry& entry) {
    // After every game at least as good: a tie does not push an older game down.
    const auto at = std::find_if(best.begin(), best.end(), [&](const ScoreEntry& kept) {
        return kept.population < entry.population;
    });
    const auto place = static_cast<std::size_t>(at - best.begin());
    if (place >= kLength) {
        return 0;
    }
    best.insert(at, entry);
    if (best.size() > kLength) {
        best.resize(kLength);
    }
    return static_cast<int>(place) + 1;
}

}  // namespace pz
