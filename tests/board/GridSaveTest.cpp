#include "board/BoardFixture.h"

namespace pz::test {
namespace {

using GridSaveTest = BoardFixture;

std::vector<int> SampleBoard() {
    std::vector<int> board(25, -1);
    const int types[] = {0, 3, -1, 5, 1, 2, -1, 7, 4, 6};
    for (int i = 0; i < 10; ++i) {
        board[i * 2] = types[i];
    }
    return board;
}

TEST_F(GridSaveTest, SaveThenRestoreGivesBackTheBoardWithoutDrawing) {
    std::vector<int> board = SampleBoard();
    board[Index(4, 4)] = -1;
    RestoredGrid(board, {2, 0, 1});
    data->populationScore = 1234;
    data->currentJokerCards = 2;
    PlayTurn(4, 4);  // places type 2; the store now holds this turn
    std::vector<int> expected = board;
    expected[Index(4, 4)] = 2;
    EXPECT_EQ(BoardTypes(), expected);
    EXPECT_EQ(StoredBoard(), expected);
    // The two entries that moved up and the one drawn for the end: the
    // save waits for the queue's advance, so all three are stored.
    const std::vector<int> queue = grid->NextBlockTypes();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0], 0);
    EXPECT_EQ(queue[1], 1);
    for (int nr = 0; nr < 3; ++nr) {
        EXPECT_EQ(GameState::LoadNextBlock(nr), queue[nr]) << GameState::NextBlockKey(nr);
    }
    EXPECT_EQ(GameState::LoadPopulationScore(), 1234 + Score(2));
    EXPECT_EQ(GameState::LoadJokerCards(), 2);
    EXPECT_TRUE(GameState::IsGameSaved());

    // A second board restores exactly that, and draws nothing.
    t.GetScene().Destroy(grid->GetSceneObject());
    t.Frames(1);
    WeightedRandomizer<int>::Seed(1);
    CreateGrid().Load(false);
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(BoardTypes(), expected);
    EXPECT_EQ(grid->NextBlockTypes(), queue);
}

// Turn after turn, with and without merges: once the board waits for the
// next click, the store holds the board and the whole queue it shows.
TEST_F(GridSaveTest, EveryWaitingBoardIsStoredWithItsWholeQueue) {
    RestoredGrid(EmptyBoard(), {1, 1, 0});
    for (int turn = 0; turn < 12 && data->isRunning; ++turn) {
        int tile = (turn * 7) % kBoard;
        while (BoardTypes()[tile] != kEmpty) {
            tile = (tile + 1) % kBoard;
        }
        PlayTurn(tile / 5, tile % 5);
        std::vector<int> storedQueue;
        for (int nr = 0; nr < Grid::QUEUE_LENGTH; ++nr) {
            storedQueue.push_back(GameState::LoadNextBlock(nr));
        }
        EXPECT_EQ(storedQueue, grid->NextBlockTypes()) << "after turn " << turn;
        EXPECT_EQ(StoredBoard(), BoardTypes()) << "after turn " << turn;
    }
}

TEST_F(GridSaveTest, RestorePausesOncePerStoredBuilding) {
    // Fade-in 0.5 s, then 0.35..0.5 s per building, then three grow-ins.
    std::vector<int> board = EmptyBoard();
    board[0] = 1;
    board[7] = 2;
    board[24] = 3;
    StoreBoard(board, {0, 0, 0});
    CreateGrid().Load(false);
    const double start = t.engine.Time();
    ASSERT_TRUE(RunUntilReady());
    const double took = t.engine.Time() - start;
    const double growIns = 3 * 12.0 / 60.0;
    EXPECT_GE(took, 0.5 + 3 * 0.35 + growIns - 0.05);
    EXPECT_LE(took, 0.5 + 3 * 0.5 + growIns + 0.1);
}

TEST_F(GridSaveTest, TheBoardSaveIsOneCommit) {
    RestoredGrid(EmptyBoard(), {0, 1, 2});
    const int before = store.CommitCount();
    PlayTurn(1, 1);
    EXPECT_EQ(store.CommitCount() - before, 1);
}

TEST_F(GridSaveTest, SaveAfterGameOverIsNeverContinuable) {
    std::vector<int> board(kBoard);
    for (int i = 0; i < kBoard; ++i) {
        board[i] = (i / 5 + i % 5) % 2 == 0 ? 2 : 3;
    }
    board[Index(1, 2)] = -1;
    RestoredGrid(board, {4, 0, 0});
    PlayTurn(1, 2);
    ASSERT_FALSE(data->isRunning);
    EXPECT_FALSE(GameState::IsGameSaved());
    // The full board is still written for the record.
    std::vector<int> expected = board;
    expected[Index(1, 2)] = 4;
    EXPECT_EQ(StoredBoard(), expected);
}

struct DamageCase {
    const char* name;
    int storedTile;
    int storedQueueHead;
    int expectedTile;
    int expectedHead;
    std::string errorNames;
};

// Test names and failure messages show the case, not the struct's bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class GridDamagedSaveTest : public BoardFixture,
                            public ::testing::WithParamInterface<DamageCase> {};

TEST_P(GridDamagedSaveTest, RestoresWhatItCanAndNamesTheBadKey) {
    const DamageCase& c = GetParam();
    std::vector<int> board = EmptyBoard();
    board[Index(1, 3)] = c.storedTile;
    board[Index(0, 0)] = 4;
    RestoredGrid(board, {c.storedQueueHead, 1, 2});
    EXPECT_EQ(grid->TileAt(1, 3)->GetBlockType(), c.expectedTile);
    EXPECT_EQ(grid->TileAt(0, 0)->GetBlockType(), 4);
    EXPECT_EQ(grid->NextBlockTypes(), (std::vector<int>{c.expectedHead, 1, 2}));
    if (c.errorNames.empty()) {
        EXPECT_EQ(t.err.str(), "");
    } else {
        EXPECT_NE(t.err.str().find(c.errorNames), std::string::npos) << t.err.str();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damage, GridDamagedSaveTest,
    ::testing::Values(DamageCase{"Sound", 3, 2, 3, 2, ""},
                      DamageCase{"TileTypeTooLarge", 8, 2, -1, 2, "Tile_1_3-blockType"},
                      DamageCase{"TileTypeNegative", -7, 2, -1, 2, "Tile_1_3-blockType"},
                      DamageCase{"QueueEntryBad", 3, 99, 3, 0, "nextBlocks0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pz::test
