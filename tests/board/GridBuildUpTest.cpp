/*
 * Builds new boards, as opposed to restored ones, and checks the outcome as a whole. The first
 * test runs for several seeds and asks for rules that hold whatever the draw; the others look at
 * the order of the picks and at cards earned on the way. Popups serve as the record of the
 * starting buildings.
 */
#include "board/BoardFixture.h"

namespace pz::test {
namespace {

class GridBuildUpTest : public BoardFixture, public ::testing::WithParamInterface<std::uint64_t> {};

// Works on x and y, since indices alone mislead: 4 and 5 are tiles (0, 4) and (1, 0), at distance
// 1 + 4 = 5, while 4 and 9 do touch.
bool Adjacent(int a, int b) {
    const int ax = a / 5, ay = a % 5, bx = b / 5, by = b % 5;
    return std::abs(ax - bx) + std::abs(ay - by) == 1;
}

TEST_P(GridBuildUpTest, NewBoardHasSpreadStartingBuildingsThatScore) {
    t.engine.GetRandom().Seed(GetParam());
    CreateGrid().Load(true);
    ASSERT_TRUE(RunUntilReady());
    const std::vector<int> types = BoardTypes();
    std::vector<int> occupied;
    int expectedScore = 0;
    for (int i = 0; i < kBoard; ++i) {
        if (types[i] != -1) {
            occupied.push_back(i);
            expectedScore += Score(types[i]);
        }
    }
    // Up to eight; fewer only when the picks ran out of candidates.
    EXPECT_GE(occupied.size(), 5u);
    EXPECT_LE(occupied.size(), 8u);
    for (std::size_t i = 0; i < occupied.size(); ++i) {
        for (std::size_t j = i + 1; j < occupied.size(); ++j) {
            EXPECT_FALSE(Adjacent(occupied[i], occupied[j])) << occupied[i] << " " << occupied[j];
        }
    }
    // The plain sum is the full score only because nothing merges, as the next line checks.
    EXPECT_EQ(data->populationScore, expectedScore);
    EXPECT_EQ(recorder->counts["OnBuildingMerged"], 0);
    EXPECT_EQ(recorder->popups.size(), occupied.size());
    EXPECT_EQ(recorder->counts["OnBuildingCreated"], 3);
    EXPECT_EQ(grid->NextBlockTypes().size(), 3u);
    // The new board is saved as it stands.
    EXPECT_EQ(StoredBoard(), types);
    EXPECT_TRUE(GameState::IsGameSaved());
}

INSTANTIATE_TEST_SUITE_P(Seeds, GridBuildUpTest, ::testing::Values(1u, 2u, 3u, 17u, 99u, 4242u));

using GridBuildUpOrderTest = BoardFixture;

TEST_F(GridBuildUpOrderTest, StartingBuildingsAppearInPickOrderNotTileOrder) {
    t.engine.GetRandom().Seed(5);
    CreateGrid().Load(true);
    ASSERT_TRUE(RunUntilReady());
    std::vector<int> popupTiles;
    for (const auto& popup : recorder->popups) {
        popupTiles.push_back(Index(popup.tileX, popup.tileY));
    }
    std::vector<int> sorted = popupTiles;
    std::sort(sorted.begin(), sorted.end());
    // The seed is fixed, so a draw that happens to come out sorted can't make this fail now and
    // then.
    EXPECT_NE(popupTiles, sorted) << "picks came out in tile order; the draw is not random";
}

TEST_F(GridBuildUpOrderTest, JokerCardsCanBeEarnedWhileBuilding) {
    data->mergeScore[0] = data->mergeScore[1] = data->mergeScore[2] = data->mergeScore[3] = 100;
    CreateGrid().Load(true);
    ASSERT_TRUE(RunUntilReady());
    const int points = data->populationScore;
    // At least five buildings at 100 each; with 250 points as the limit, that has to earn a card.
    EXPECT_GE(points, 500);
    EXPECT_GE(data->currentJokerCards, 1);
    EXPECT_EQ(recorder->counts["OnGetNewJoker"] > 0, data->currentJokerCards > 0);
}

}  // namespace
}  // namespace pz::test
