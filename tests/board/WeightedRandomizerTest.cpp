/*
 * Checks WeightedRandomizer<int> mostly by counting many draws and comparing each key's share with
 * its weight. From takes a map of key to weight, and TakeOne draws from a generator that Seed
 * resets for all instances, so the tests that measure shares or sequences seed it first to stay
 * repeatable.
 */
#include <map>

#include <gtest/gtest.h>

#include "board/WeightedRandomizer.h"

namespace pz {
namespace {

std::map<int, int> CountDraws(const std::map<int, int>& weights, int draws) {
    std::map<int, int> counts;
    for (int i = 0; i < draws; ++i) {
        // A new randomizer for each draw does not restart the sequence, as the generator lives
        // outside the instance. A key never drawn gets no entry, and at() would throw for it.
        ++counts[WeightedRandomizer<int>::From(weights).TakeOne()];
    }
    return counts;
}

TEST(WeightedRandomizerTest, DrawsEachKeyInProportionToItsWeight) {
    WeightedRandomizer<int>::Seed(7);
    const auto counts = CountDraws({{0, 75}, {1, 20}, {2, 4}, {3, 1}}, 100000);
    // The margins span several standard deviations: for 0.75 over 100000 draws one is about
    // 0.0014, against 0.01 allowed.
    EXPECT_NEAR(counts.at(0) / 100000.0, 0.75, 0.01);
    EXPECT_NEAR(counts.at(1) / 100000.0, 0.20, 0.01);
    EXPECT_NEAR(counts.at(2) / 100000.0, 0.04, 0.005);
    EXPECT_NEAR(counts.at(3) / 100000.0, 0.01, 0.003);
}

TEST(WeightedRandomizerTest, ZeroWeightIsNeverDrawnWhileOthersArePositive) {
    WeightedRandomizer<int>::Seed(8);
    const auto counts = CountDraws({{0, 5}, {1, 0}, {2, 5}}, 20000);
    EXPECT_EQ(counts.count(1), 0u);
    EXPECT_NEAR(counts.at(0) / 20000.0, 0.5, 0.02);
}

TEST(WeightedRandomizerTest, DegenerateTablesAlwaysGiveOneKey) {
    // All weights zero: the last pair of the ordering, every time.
    const auto allZero = CountDraws({{4, 0}, {9, 0}, {2, 0}}, 200);
    EXPECT_EQ(allZero.size(), 1u);
    const auto single = CountDraws({{6, 3}}, 200);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single.begin()->first, 6);
}

TEST(WeightedRandomizerTest, LightestKeyTakesTheLowestRolls) {
    // With {0: 3, 1: 1} the ordering is (1, 1), (0, 3): one roll in four
    // gives type 1.
    WeightedRandomizer<int>::Seed(9);
    const auto counts = CountDraws({{0, 3}, {1, 1}}, 40000);
    EXPECT_NEAR(counts.at(1) / 40000.0, 0.25, 0.01);
}

TEST(WeightedRandomizerTest, SameSeedSameSequence) {
    const std::map<int, int> weights{{0, 75}, {1, 20}, {2, 4}, {3, 1}};
    std::vector<int> first;
    std::vector<int> second;
    WeightedRandomizer<int>::Seed(42);
    for (int i = 0; i < 50; ++i)
        first.push_back(WeightedRandomizer<int>::From(weights).TakeOne());
    WeightedRandomizer<int>::Seed(42);
    for (int i = 0; i < 50; ++i)
        second.push_back(WeightedRandomizer<int>::From(weights).TakeOne());
    EXPECT_EQ(first, second);
}

TEST(WeightedRandomizerTest, ReadsTheCallersMapAsItIsNow) {
    std::map<int, int> weights{{0, 1}};
    // The randomizer refers to the map instead of copying it, so the map must outlive it.
    const auto randomizer = WeightedRandomizer<int>::From(weights);
    weights = {{5, 1}};
    EXPECT_EQ(randomizer.TakeOne(), 5);
}

}  // namespace
}  // namespace pz
