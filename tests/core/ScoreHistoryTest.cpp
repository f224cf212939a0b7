/*
 * Checks how ScoreHistory::Insert ranks a game by population in a list that keeps at most ten.
 * Each row builds a list, inserts one game and compares the returned place, the new order and the
 * entry found at that place.
 */
#include "core/ScoreHistory.h"

#include <gtest/gtest.h>

#include <vector>

namespace pz {
namespace {

// A list of games by their populations (the other fields tell them apart).
std::vector<ScoreEntry> List(const std::vector<int>& populations) {
    std::vector<ScoreEntry> list;
    for (const int population : populations) {
        // The last field is the position in the list, so two games with equal populations still
        // differ.
        list.push_back(ScoreEntry{population, 1, 10, 2, 1, static_cast<std::int64_t>(list.size())});
    }
    return list;
}

std::vector<int> Populations(const std::vector<ScoreEntry>& list) {
    std::vector<int> out;
    for (const ScoreEntry& entry : list) {
        out.push_back(entry.population);
    }
    return out;
}

struct InsertCase {
    const char* what;
    std::vector<int> before;
    int population;
    // Counted from 1; 0 means that the game didn't make the list, which then stays unchanged.
    int place;
    std::vector<int> after;
};

TEST(ScoreHistoryTest, AGameTakesItsPlaceAmongTheBestTen) {
    // Already ten games, so 55 takes place 6 and pushes the 10 out.
    const std::vector<int> full{100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
    const InsertCase cases[] = {
        {"the first game", {}, 50, 1, {50}},
        {"a better game", {50}, 70, 1, {70, 50}},
        {"a worse game", {70, 50}, 20, 3, {70, 50, 20}},
        {"a tie goes below", {70, 50}, 50, 3, {70, 50, 50}},
        {"a zero still counts", {70}, 0, 2, {70, 0}},
        {"the best of a full list", full, 200, 1, {200, 100, 90, 80, 70, 60, 50, 40, 30, 20}},
        {"into the middle", full, 55, 6, {100, 90, 80, 70, 60, 55, 50, 40, 30, 20}},
        {"the last place", full, 15, 10, {100, 90, 80, 70, 60, 50, 40, 30, 20, 15}},
        {"a tie with the last", full, 10, 0, full},
        {"below the list", full, 5, 0, full},
    };
    for (const InsertCase& c : cases) {
        std::vector<ScoreEntry> list = List(c.before);
        // These other fields match none from List, so after a tie the check below finds the new
        // game and not the older one.
        ScoreEntry entry{c.population, 3, 40, 9, 2, 99};
        EXPECT_EQ(ScoreHistory::Insert(list, entry), c.place) << c.what;
        EXPECT_EQ(Populations(list), c.after) << c.what;
        if (c.place > 0) {
            // Place 3 is index 2. Place 0 has no index and is skipped.
            EXPECT_EQ(list[static_cast<std::size_t>(c.place - 1)], entry) << c.what;
        }
    }
}

}  // namespace
}  // namespace pz
