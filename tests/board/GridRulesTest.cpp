/*
 * Pins down what a turn on the board does: placing, merging, chaining, scoring, earning jokers and
 * ending the game. A test usually hands RestoredGrid a flat list of 25 types and a three-entry
 * queue, whose head is what the next click builds. PlayTurn then clicks a tile and runs the turn
 * out, while ClickTile returns with the turn still under way, which the tests of a busy board
 * depend on. Results are read from the tiles, from data and from the recorder, which counts
 * events, keeps their order and collects score popups.
 */
#include <numeric>

#include "board/BoardFixture.h"

namespace pz::test {
namespace {

using GridRulesTest = BoardFixture;

// Keeps the order of GetNeighbors, so a comparison with the result checks the order of the links
// as well as their targets.
std::vector<std::pair<int, int>> NeighbourCoordinates(const Tile& tile) {
    std::vector<std::pair<int, int>> result;
    for (const Ref<Tile>& n : tile.GetNeighbors()) {
        result.emplace_back(n.Get()->x, n.Get()->y);
    }
    return result;
}

TEST_F(GridRulesTest, TilesAreNamedPlacedAndLinkedInNeighbourOrder) {
    RestoredGrid(EmptyBoard(), {0, 0, 0});
    ASSERT_EQ(grid->Tiles().size(), 25u);
    const Tile& corner = *grid->Tiles()[Index(3, 0)].Get();
    EXPECT_EQ(corner.GetSceneObject().Name(), "Tile_3_0");
    const glm::vec3 position = grid->TileAt(3, 4)->GetTransform().WorldPosition();
    EXPECT_NEAR(position.x, 3.0f, 1e-6f);
    EXPECT_NEAR(position.y, -0.051f, 1e-6f);
    EXPECT_NEAR(position.z, 4.0f, 1e-6f);

    using Coords = std::vector<std::pair<int, int>>;
    // The order is x + 1, y - 1, x - 1, y + 1, and a side beyond the edge is left out without a
    // gap. For (0, 2) there is no x - 1, which leaves (1, 2), (0, 1), (0, 3).
    EXPECT_EQ(NeighbourCoordinates(*grid->TileAt(0, 0)), (Coords{{1, 0}, {0, 1}}));
    EXPECT_EQ(NeighbourCoordinates(*grid->TileAt(4, 4)), (Coords{{4, 3}, {3, 4}}));
    EXPECT_EQ(NeighbourCoordinates(*grid->TileAt(2, 2)), (Coords{{3, 2}, {2, 1}, {1, 2}, {2, 3}}));
    EXPECT_EQ(NeighbourCoordinates(*grid->TileAt(0, 2)), (Coords{{1, 2}, {0, 1}, {0, 3}}));
}

TEST_F(GridRulesTest, TileSlotAndBorderRules) {
    RestoredGrid(EmptyBoard(), {0, 0, 0});
    Tile& tile = *grid->TileAt(1, 1);
    EXPECT_EQ(tile.GetBlockType(), -1);
    ASSERT_TRUE(tile.AddBlock(*grid->blocks[0].Get()));
    EXPECT_EQ(tile.GetBlockType(), 0);
    Building* first = tile.GetBuilding();
    // A tile holds one building at most: the second AddBlock returns false and leaves the first
    // building in place, even though the type differs.
    EXPECT_FALSE(tile.AddBlock(*grid->blocks[3].Get()));
    EXPECT_EQ(tile.GetBuilding(), first);

    SpriteRenderer* border = tile.GetSceneObject().GetComponentInChildren<SpriteRenderer>();
    ASSERT_NE(border, nullptr);
    tile.ShowBorder(true);  // occupied: stays as it was
    EXPECT_FALSE(border->IsEnabled());
    Tile& empty = *grid->TileAt(2, 2);
    SpriteRenderer* emptyBorder = empty.GetSceneObject().GetComponentInChildren<SpriteRenderer>();
    empty.ShowBorder(true);
    EXPECT_TRUE(emptyBorder->IsEnabled());
    empty.ShowBorder(false);
    EXPECT_FALSE(emptyBorder->IsEnabled());
}

TEST_F(GridRulesTest, PlacedBuildingDropsLandsAndScores) {
    RestoredGrid(EmptyBoard(), {2, 1, 0});
    // Restoring the board raises events of its own, so the counts start afresh and cover this turn
    // only.
    recorder->counts.clear();
    PlayTurn(3, 3);
    const Building* building = grid->TileAt(3, 3)->GetBuilding();
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->type, 2);
    EXPECT_TRUE(building->isPlaced);
    EXPECT_EQ(recorder->counts["OnBuildingPlaced"], 1);
    // Landed on the tile's top, at y = 0.
    EXPECT_NEAR(building->GetTransform().WorldPosition().y, 0.0f, 0.02f);
    // The body is needed only for the fall; once the building has landed it must be gone.
    EXPECT_EQ(building->GetSceneObject().GetComponent<RigidBody>(), nullptr);
    EXPECT_EQ(data->populationScore, Score(2));
    ASSERT_EQ(recorder->popups.size(), 1u);
    EXPECT_EQ(recorder->popups[0].score, Score(2));
    EXPECT_EQ(recorder->popups[0].iterations, 1);
    // The queue advanced: 1, 0, and one new draw.
    const std::vector<int> queue = grid->NextBlockTypes();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0], 1);
    EXPECT_EQ(queue[1], 0);
}

TEST_F(GridRulesTest, ClickOutsideTheBoardOrOnAnOccupiedTileDoesNothing) {
    std::vector<int> board = EmptyBoard();
    board[Index(2, 2)] = 3;
    RestoredGrid(board, {0, 0, 0});
    ClickTile(2, 2);
    t.Frames(30);
    EXPECT_TRUE(grid->IsGridReady());
    t.engine.GetInput().MovePointer({2.0f, 2.0f});  // the sky in the corner
    t.engine.GetInput().PressPointer();
    t.Frames(30);
    EXPECT_TRUE(grid->IsGridReady());
    EXPECT_EQ(BoardTypes(), board);
    EXPECT_EQ(data->populationScore, 0);
}

// One board shape for the merge test. groupSize counts the played building too, and is 0 where
// nothing merges, since that branch never reads it.
struct MergeCase {
    const char* name;
    std::vector<std::pair<int, int>> type0Tiles;  // existing type-0 buildings
    std::pair<int, int> played;
    bool merges;
    int groupSize;
};

// Test names and failure messages show the case, not the struct's bytes.
void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << c.name;
}

class GridMergeTest : public BoardFixture, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(GridMergeTest, GroupsAreOrthogonallyConnectedBuildingsOfOneType) {
    const MergeCase& c = GetParam();
    std::vector<int> board = EmptyBoard();
    for (const auto& [x, y] : c.type0Tiles) {
        board[Index(x, y)] = 0;
    }
    // The head is type 0 to match the prepared buildings.
    RestoredGrid(board, {0, 1, 1});
    PlayTurn(c.played.first, c.played.second);
    const int playedType = grid->TileAt(c.played.first, c.played.second)->GetBlockType();
    if (!c.merges) {
        EXPECT_EQ(playedType, 0);
        EXPECT_EQ(data->populationScore, Score(0));
        EXPECT_EQ(recorder->counts["OnBuildingMerged"], 0);
        return;
    }
    EXPECT_EQ(playedType, 1);
    // A merge pays the score of the new type plus one Score(0) for each member beyond three.
    // LShape has four members, so it pays Score(1) + Score(0), on top of the Score(0) for placing.
    const int expectedMerge = Score(1) + (c.groupSize - 3) * Score(0);
    EXPECT_EQ(data->populationScore, Score(0) + expectedMerge);
    ASSERT_EQ(recorder->popups.size(), 2u);
    // The first popup belongs to the placement, the second to the merge.
    EXPECT_EQ(recorder->popups[1].score, expectedMerge);
    EXPECT_EQ(recorder->popups[1].iterations, 1);
    // Every member of the group is gone; only the played tile holds a building.
    const std::vector<int> types = BoardTypes();
    const int buildings = static_cast<int>(
        std::count_if(types.begin(), types.end(), [](int type) { return type != -1; }));
    // Prepared buildings plus the played one, minus the group, plus the merged result. GroupOfFive
    // gives 4 + 1 - 5 + 1 = 1.
    EXPECT_EQ(buildings, static_cast<int>(c.type0Tiles.size()) + 1 - c.groupSize + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, GridMergeTest,
    ::testing::Values(MergeCase{"Line", {{0, 0}, {1, 0}}, {2, 0}, true, 3},
                      MergeCase{"LShape", {{1, 1}, {1, 2}, {2, 2}}, {3, 2}, true, 4},
                      MergeCase{"GroupOfFive", {{1, 2}, {2, 1}, {3, 2}, {3, 3}}, {2, 2}, true, 5},
                      MergeCase{"TwoSidesJoin", {{0, 2}, {4, 2}, {1, 2}, {3, 2}}, {2, 2}, true, 5},
                      MergeCase{
                          "DiagonalsDoNotConnect", {{1, 1}, {3, 3}, {1, 3}}, {2, 2}, false, 0},
                      MergeCase{"PairIsNotEnough", {{2, 3}}, {2, 2}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridRulesTest, ChainMultipliesTheSecondMerge) {
    // Two type-1 buildings wait beside (2, 2); two type-0 ones make the
    // first merge there.
    std::vector<int> board = EmptyBoard();
    board[Index(1, 2)] = 0;
    board[Index(2, 1)] = 0;
    board[Index(3, 2)] = 1;
    board[Index(2, 3)] = 1;
    RestoredGrid(board, {0, 0, 0});
    PlayTurn(2, 2);
    EXPECT_EQ(grid->TileAt(2, 2)->GetBlockType(), 2);
    ASSERT_EQ(recorder->popups.size(), 3u);
    EXPECT_EQ(recorder->popups[1].score, Score(1));
    EXPECT_EQ(recorder->popups[1].iterations, 1);
    EXPECT_EQ(recorder->popups[2].score, Score(2));
    EXPECT_EQ(recorder->popups[2].iterations, 2);
    // A popup carries the plain score and the chain depth separately, and the population adds
    // their product. The second merge is at depth 2, so its Score(2) counts twice.
    EXPECT_EQ(data->populationScore, Score(0) + Score(1) + 2 * Score(2));
    EXPECT_EQ(recorder->counts["OnBuildingMerged"], 2);
    EXPECT_EQ(recorder->counts["OnScoreChanged"], 3);
}

TEST_F(GridRulesTest, TypeSixMakesSevenAndSevenNeverMerges) {
    std::vector<int> board = EmptyBoard();
    board[Index(0, 0)] = 6;
    board[Index(0, 1)] = 6;
    board[Index(4, 0)] = 7;
    board[Index(4, 1)] = 7;
    // The queue supplies both turns: the 6 completes three in column 0 and becomes a 7, then the 7
    // completes three in column 4 and must stay as it is. That leaves one merge in the whole test.
    RestoredGrid(board, {6, 7, 0});
    PlayTurn(0, 2);
    EXPECT_EQ(grid->TileAt(0, 2)->GetBlockType(), 7);
    EXPECT_EQ(grid->TileAt(0, 0)->GetBlockType(), -1);
    PlayTurn(4, 2);
    EXPECT_EQ(grid->TileAt(4, 2)->GetBlockType(), 7);
    EXPECT_EQ(grid->TileAt(4, 0)->GetBlockType(), 7);
    EXPECT_EQ(recorder->counts["OnBuildingMerged"], 1);
}

// One setting of the joker gauge. expectedCards is the number gained in the turn, while
// expectedEvents stays at 1 even when several cards come at once.
struct JokerCase {
    const char* name;
    int points;
    int limit;
    int add;
    int expectedPoints;
    int expectedLimit;
    int expectedCards;
    int expectedEvents;
};

void PrintTo(const JokerCase& c, std::ostream* os) {
    *os << c.name;
}

class GridJokerGaugeTest : public BoardFixture, public ::testing::WithParamInterface<JokerCase> {};

TEST_P(GridJokerGaugeTest, CardsAreEarnedWhenPointsPassTheLimit) {
    const JokerCase& c = GetParam();
    RestoredGrid(EmptyBoard(), {0, 0, 0});
    // A lone placement scores mergeScore[0], so this makes the turn add exactly c.add points.
    data->mergeScore[0] = c.add;
    data->currentJokerPoints = c.points;
    data->jokerPointLimit = c.limit;
    data->currentJokerCards = 1;
    PlayTurn(2, 2);
    EXPECT_EQ(data->currentJokerPoints, c.expectedPoints);
    EXPECT_EQ(data->jokerPointLimit, c.expectedLimit);
    EXPECT_EQ(data->currentJokerCards, 1 + c.expectedCards);
    EXPECT_EQ(recorder->counts["OnGetNewJoker"], c.expectedEvents);
}

// While the points exceed the limit, the limit is taken off, a card is earned and the limit grows
// by 250 up to 1000. ThroughSeveralLimits runs 1600 - 250 - 500 - 750 = 100, which is three cards
// and a limit of 1000. Points equal to the limit earn nothing, so 240 + 10 stays at 250.
INSTANTIATE_TEST_SUITE_P(
    Gauge, GridJokerGaugeTest,
    ::testing::Values(JokerCase{"OneLimit", 240, 250, 300, 290, 500, 1, 1},
                      JokerCase{"SeveralCardsAtTheCap", 990, 1000, 1500, 490, 1000, 2, 1},
                      JokerCase{"ExactlyTheLimitIsNotEnough", 240, 250, 10, 250, 250, 0, 0},
                      JokerCase{"ThroughSeveralLimits", 0, 250, 1600, 100, 1000, 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridRulesTest, TheDoubleRaisedClickStartsOneTurn) {
    // The input listener raises the click too; the second handler call of
    // the frame finds the board busy.
    RestoredGrid(EmptyBoard(), {0, 0, 0});
    t.engine.GetInput().MovePointer(TileScreenPoint(1, 1));
    t.engine.GetInput().PressPointer();
    t.Frames(1);
    // The click frame has already started the turn, so raising the event by hand must add neither
    // a placement nor points.
    GameEventManager::Raise(
        t.GetScene().Find("GameEventManager")->GetComponent<GameEventManager>()->OnLeftMouseClick);
    EXPECT_FALSE(grid->IsNextTileReady());
    t.engine.GetInput().ReleasePointer();
    RunUntilReady();
    EXPECT_EQ(data->populationScore, Score(0));
    EXPECT_EQ(recorder->counts["OnBuildingPlaced"], 1);
}

TEST_F(GridRulesTest, ClicksDuringAChainTheQueueOrAMenuAreIgnored) {
    std::vector<int> board = EmptyBoard();
    board[Index(0, 0)] = 0;
    board[Index(0, 1)] = 0;
    RestoredGrid(board, {0, 0, 0});
    ClickTile(0, 2);  // starts a merge
    // The clicks below only prove something while the merge is still running, hence the assertion.
    ASSERT_FALSE(grid->IsMergeProcessComplete());
    ClickTile(4, 4);
    t.Frames(10);
    ClickTile(4, 3);
    RunUntilReady();
    EXPECT_EQ(grid->TileAt(4, 4)->GetBlockType(), -1);
    EXPECT_EQ(grid->TileAt(4, 3)->GetBlockType(), -1);

    // No turn is running now, so the menu alone has to block the click and clear both ready flags.
    data->gameAction = GameAction::JokerMenu;
    ClickTile(4, 4);
    t.Frames(30);
    EXPECT_EQ(grid->TileAt(4, 4)->GetBlockType(), -1);
    EXPECT_FALSE(grid->IsGridReady());
    EXPECT_FALSE(data->isGridReady);
}

TEST_F(GridRulesTest, HighlightFadesInWhileReadyAndVanishesWhileBusy) {
    RestoredGrid(EmptyBoard(), {0, 0, 0});
    SpriteRenderer& highlight = *grid->nextBuildingHighlight.Get();
    // Long enough for the fade to have reached full opacity.
    t.Seconds(1.2);
    EXPECT_FLOAT_EQ(highlight.GetColor().a, 1.0f);
    for (const Ref<ParticleSystem>& p : grid->nextBuildingParticles) {
        EXPECT_TRUE(p.Get()->GetSceneObject().ActiveSelf());
    }
    ClickTile(2, 2);
    EXPECT_FLOAT_EQ(highlight.GetColor().a, 0.0f);
    for (const Ref<ParticleSystem>& p : grid->nextBuildingParticles) {
        EXPECT_FALSE(p.Get()->GetSceneObject().ActiveSelf());
    }
}

TEST_F(GridRulesTest, LastFreeTileWithoutMergeEndsTheGameOnce) {
    std::vector<int> board(kBoard);
    for (int i = 0; i < kBoard; ++i) {
        board[i] = (i / 5 + i % 5) % 2 == 0 ? 2 : 3;  // a checkerboard never merges
    }
    board[Index(2, 2)] = -1;
    // Type 5 matches none of its neighbours, so the move fills the board without a merge.
    RestoredGrid(board, {5, 0, 0});
    PlayTurn(2, 2);
    EXPECT_EQ(recorder->counts["OnGameOver"], 1);
    EXPECT_FALSE(data->isRunning);
    EXPECT_EQ(data->highestBuilding, 5);
    // The placement's points came first.
    EXPECT_EQ(data->populationScore, Score(5));
    const auto& order = recorder->order;
    const auto gameOver = std::find(order.begin(), order.end(), "OnGameOver");
    const auto scored = std::find(order.begin(), order.end(), "OnScoreChanged");
    // find gives the first occurrence, and the count checked above guarantees that OnGameOver is
    // in the list. Scoring has to come first, or listeners to the end of the game would see a
    // score without the last placement.
    EXPECT_LT(scored, gameOver);
}

TEST_F(GridRulesTest, LastFreeTileWithAMergeGoesOn) {
    std::vector<int> board(kBoard);
    for (int i = 0; i < kBoard; ++i) {
        board[i] = (i / 5 + i % 5) % 2 == 0 ? 2 : 3;
    }
    // The free corner gets two type-0 neighbours. The played 0 merges with them into a 1 at (0,
    // 0), which empties (0, 1) and (1, 0), so the board is no longer full when the turn ends.
    board[Index(0, 0)] = -1;
    board[Index(0, 1)] = 0;
    board[Index(1, 0)] = 0;
    RestoredGrid(board, {0, 0, 0});
    PlayTurn(0, 0);
    EXPECT_EQ(recorder->counts["OnGameOver"], 0);
    EXPECT_TRUE(data->isRunning);
}

TEST_F(GridRulesTest, TopBuildingOnTheLastFreeTileStillEndsTheGame) {
    std::vector<int> board(kBoard);
    for (int i = 0; i < kBoard; ++i) {
        board[i] = (i / 5 + i % 5) % 2 == 0 ? 2 : 3;
    }
    board[Index(4, 4)] = -1;
    // Type 7 is the top type and cannot merge, so placing it here leaves no free tile.
    RestoredGrid(board, {7, 0, 0});
    PlayTurn(4, 4);
    EXPECT_EQ(recorder->counts["OnGameOver"], 1);
    EXPECT_EQ(data->highestBuilding, 7);
}

TEST_F(GridRulesTest, PlayedTileGoneDuringTheMergePauseEndsTheChainUntouched) {
    std::vector<int> board = EmptyBoard();
    board[Index(1, 2)] = 0;
    board[Index(2, 1)] = 0;
    RestoredGrid(board, {0, 0, 0});
    ClickTile(2, 2);
    // The group is found and the merge pauses before its animation; the
    // board goes away meanwhile, as at the end of a level.
    ASSERT_FALSE(grid->IsMergeProcessComplete());
    ASSERT_EQ(recorder->counts["OnBuildingMerged"], 0);
    t.GetScene().Destroy(grid->TileAt(2, 2)->GetSceneObject());
    // The turn has to finish by itself although its tile is gone; the limit of 3000 frames turns a
    // stuck chain into a failure instead of a hang.
    for (int i = 0; i < 3000 && !TurnFinished(); ++i) {
        t.Frames(1);
    }
    ASSERT_TRUE(TurnFinished());
    EXPECT_EQ(grid->TileAt(2, 2), nullptr);
    EXPECT_EQ(recorder->counts["OnBuildingMerged"], 0);
    EXPECT_EQ(grid->TileAt(1, 2)->GetBlockType(), 0);
    EXPECT_EQ(grid->TileAt(2, 1)->GetBlockType(), 0);
    // The placement was scored before the tile went away; the merge that never took place adds
    // nothing.
    EXPECT_EQ(data->populationScore, Score(0));
}

}  // namespace
}  // namespace pz::test
