/*
 * Plays seeded games from an empty start until the board reports the game over. Turns pass through
 * the grid, which updates the store, the shared score and the recorder's popups, and those three
 * are compared with each other. The seeds must be set before the grid loads, because loading
 * already draws the queue.
 */
#include "board/BoardFixture.h"

namespace pz::test {
namespace {

class GridGameTest : public BoardFixture, public ::testing::WithParamInterface<std::uint64_t> {};

// A whole game by real clicks on random free tiles, to the end.
TEST_P(GridGameTest, PopulationIsTheSumOfEveryPopupTimesItsChainDepth) {
    t.engine.GetRandom().Seed(GetParam());
    WeightedRandomizer<int>::Seed(GetParam());
    CreateGrid().Load(true);
    ASSERT_TRUE(RunUntilReady());
    int turns = 0;
    // The cap of 400 turns keeps a game that never ends from hanging the test.
    while (data->isRunning && turns < 400) {
        std::vector<int> free;
        const std::vector<int> types = BoardTypes();
        for (int i = 0; i < kBoard; ++i) {
            if (types[i] == -1)
                free.push_back(i);
        }
        ASSERT_FALSE(free.empty()) << "a full board that did not end the game";
        const int pick = free[t.engine.GetRandom().Range(0, static_cast<int>(free.size()))];
        // Tiles are stored column by column, so pick 13 is clicked at (2, 3).
        PlayTurn(pick / 5, pick % 5);
        ++turns;
        ASSERT_EQ(StoredBoard(), BoardTypes()) << "the store lags the board after turn " << turns;
    }
    ASSERT_FALSE(data->isRunning) << "no game over after " << turns << " turns";
    EXPECT_EQ(recorder->counts["OnGameOver"], 1);
    long long sum = 0;
    for (const auto& popup : recorder->popups) {
        sum += static_cast<long long>(popup.score) * popup.iterations;
    }
    EXPECT_EQ(sum, data->populationScore);
    EXPECT_FALSE(GameState::IsGameSaved());
    EXPECT_GT(turns, 10);
}

INSTANTIATE_TEST_SUITE_P(Seeds, GridGameTest, ::testing::Values(11u, 12u));

}  // namespace
}  // namespace pz::test
