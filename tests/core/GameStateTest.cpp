/*
 * Checks how GameState keeps settings and progress in a KeyValueStore: under which key, with which
 * value, what the matching read returns and when a write is committed. GameState reaches the store
 * through one shared attachment, so a store has to be attached before use and detached before it
 * is destroyed. Most tests work on the fixture's store file, where Reopen plays the part of
 * quitting and starting the game again. Tables of cases pair each call with its expected result,
 * and a loop runs the rows in order. The clamping and saved-game tests build a fresh store of
 * their own for every row.
 */
#include "core/GameState.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/Console.h"
#include "platform/store/KeyValueStore.h"

namespace pz {
namespace {

namespace fs = std::filesystem;
using Value = KeyValueStore::Value;

// Every test runs against a real store file, so commit counts are real
// commits and reopening shows what is durable.
class GameStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A slash in the test name would otherwise split the directory name into nested
        // directories.
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id and the random number keep runs of the same test at the same time from
        // sharing a store file.
        dir_ = fs::temp_directory_path() /
               ("plazora-gamestate-" + name + "-" + std::to_string(getpid()) + "-" +
                std::to_string(std::random_device()()));
        console_.SetEcho(false);
        // Capturing starts before the store is first opened, so the board test can expect an empty
        // console over the store's whole life.
        console_.StartCapture();
        Reopen();
    }
    void TearDown() override {
        // Detaching comes first, so that GameState never points at a destroyed store. The store is
        // closed before the directory goes, because closing still flushes into the file there.
        GameState::Attach(nullptr);
        store_.reset();
        // With an error code, a directory that can't be removed doesn't throw out of the teardown.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Closes the store (which flushes) and opens the file again, as the next
    // run of the game would.
    void Reopen() {
        GameState::Attach(nullptr);
        // The explicit reset matters: assigning the new pointer alone would construct the second
        // store on the file while the first still had it open, and only then flush and close the
        // first.
        store_.reset();
        store_ = std::make_unique<KeyValueStore>(dir_ / "store.db", console_);
        GameState::Attach(store_.get());
    }

    // The reference dies with the next Reopen, so tests call this again each time instead of
    // keeping the result.
    KeyValueStore& Store() { return *store_; }

    fs::path dir_;
    Console console_;
    // Declared after console_ and so destroyed before it, since the store is given that console.
    std::unique_ptr<KeyValueStore> store_;
};

// Every read the game makes and what it gives when nothing was ever stored.
struct DefaultCase {
    const char* read;
    // A callable, so that the read happens when a test runs the row and not while the table is
    // being initialised, when no store is attached yet.
    std::function<Value()> value;
    Value expected;
};

// Not every default is zero: the joker point limit starts at 500 and the cards at 3. Sound reads
// as off here because Init, which turns it on for a first run, has not been called.
const DefaultCase DEFAULTS[] = {
    {"IsSoundEnabled", [] { return Value(GameState::IsSoundEnabled()); }, false},
    {"IsGameSaved", [] { return Value(GameState::IsGameSaved()); }, false},
    {"HighscoreSubmitted", [] { return Value(GameState::HighscoreSubmitted()); }, false},
    {"HighscoreValueAvailable", [] { return Value(GameState::HighscoreValueAvailable()); }, false},
    {"LoadNextBlock(0)", [] { return Value(GameState::LoadNextBlock(0)); }, 0},
    {"LoadNextBlock(2)", [] { return Value(GameState::LoadNextBlock(2)); }, 0},
    {"LoadBlockType", [] { return Value(GameState::LoadBlockType("Tile_2_3")); }, 0},
    {"LoadHighscoreUUID", [] { return Value(GameState::LoadHighscoreUUID()); }, std::string()},
    {"LoadHighscoreValue", [] { return Value(GameState::LoadHighscoreValue()); }, 0},
    {"LoadHighscoreRank", [] { return Value(GameState::LoadHighscoreRank()); }, 0},
    {"LoadPopulationScore", [] { return Value(GameState::LoadPopulationScore()); }, 0},
    {"LoadJokerPoints", [] { return Value(GameState::LoadJokerPoints()); }, 0},
    {"LoadJokerPointLimit", [] { return Value(GameState::LoadJokerPointLimit()); }, 500},
    {"LoadJokerCards", [] { return Value(GameState::LoadJokerCards()); }, 3},
    {"HasSeenTutorialHint", [] { return Value(GameState::HasSeenTutorialHint()); }, false},
};

TEST_F(GameStateTest, EveryReadOfAnEmptyStoreGivesItsDefault) {
    for (const DefaultCase& row : DEFAULTS) {
        EXPECT_EQ(row.value(), row.expected) << row.read;
    }
}

TEST_F(GameStateTest, WithoutAStoreReadsGiveDefaultsAndWritesAreDropped) {
    GameState::Attach(nullptr);
    EXPECT_EQ(GameState::Store(), nullptr);
    GameState::Init();
    // The sound, queue, identifier, cards and hint written here all differ from their defaults, so
    // the loop below would show a write that had been kept somewhere.
    GameState::SetIsSoundEnabled(1);
    GameState::SaveNextBlocks({4, 5, 6});
    GameState::SaveBlockType("Tile_0_0", 7);
    GameState::SaveHighscoreUUID("id");
    GameState::SaveJokerCards(9);
    GameState::SetHasSeenTutorialHint();
    for (const DefaultCase& row : DEFAULTS) {
        EXPECT_EQ(row.value(), row.expected) << row.read;
    }

    // Attaching a store later must not replay the dropped writes: neither Init nor
    // SetIsSoundEnabled may have left a Sound key behind.
    GameState::Attach(&Store());
    EXPECT_EQ(GameState::Store(), &Store());
    EXPECT_FALSE(Store().HasPendingWrites());
    EXPECT_FALSE(Store().HasKey("Sound"));
}

// Every write the game makes: the key it lands under, the value stored there,
// what the matching read gives back, and whether it commits on its own.
struct WriteCase {
    const char* write;
    std::function<void()> save;
    const char* key;
    // Kept apart from the loaded value because the two can differ in type: the switches are stored
    // as 0 or 1 but read back as a bool.
    Value stored;
    std::function<Value()> load;
    Value loaded;
    // False only for the tutorial hint, which stays pending until another write commits or the
    // store closes.
    bool flushes;
};

// The rows share one store file, so their order counts. SetIsGameSaved(0) follows the row that
// stored 1, so its false can't be the default of a missing key. The 230 joker points are read
// while the limit is still the default 500, and so come back unclamped. Saving 0 joker cards shows
// that a stored zero is not replaced by the default of 3.
const WriteCase WRITES[] = {
    {"SetIsSoundEnabled(0)", [] { GameState::SetIsSoundEnabled(0); }, "Sound", 0,
     [] { return Value(GameState::IsSoundEnabled()); }, false, true},
    {"SetIsSoundEnabled(1)", [] { GameState::SetIsSoundEnabled(1); }, "Sound", 1,
     [] { return Value(GameState::IsSoundEnabled()); }, true, true},
    {"SetIsGameSaved(1)", [] { GameState::SetIsGameSaved(1); }, "IsGameSaved", 1,
     [] { return Value(GameState::IsGameSaved()); }, true, true},
    {"SetIsGameSaved(0)", [] { GameState::SetIsGameSaved(0); }, "IsGameSaved", 0,
     [] { return Value(GameState::IsGameSaved()); }, false, true},
    {"SaveBlockType empty tile", [] { GameState::SaveBlockType("Tile_4_0", -1); },
     "Tile_4_0-blockType", -1, [] { return Value(GameState::LoadBlockType("Tile_4_0")); }, -1,
     true},
    {"SaveBlockType", [] { GameState::SaveBlockType("Tile_1_2", 5); }, "Tile_1_2-blockType", 5,
     [] { return Value(GameState::LoadBlockType("Tile_1_2")); }, 5, true},
    {"SaveHighscoreUUID", [] { GameState::SaveHighscoreUUID("c0ffee-42"); }, "HighscoreUUID",
     std::string("c0ffee-42"), [] { return Value(GameState::LoadHighscoreUUID()); },
     std::string("c0ffee-42"), true},
    {"SaveHighscoreValue", [] { GameState::SaveHighscoreValue(12345); }, "HighscoreValue", 12345,
     [] { return Value(GameState::LoadHighscoreValue()); }, 12345, true},
    {"SaveHighscoreRank", [] { GameState::SaveHighscoreRank(17); }, "HighscoreRank", 17,
     [] { return Value(GameState::LoadHighscoreRank()); }, 17, true},
    {"SavePopulationScore", [] { GameState::SavePopulationScore(880); }, "populationScore", 880,
     [] { return Value(GameState::LoadPopulationScore()); }, 880, true},
    {"SaveJokerPoints", [] { GameState::SaveJokerPoints(230); }, "jokerPoints", 230,
     [] { return Value(GameState::LoadJokerPoints()); }, 230, true},
    {"SaveJokerPointLimit", [] { GameState::SaveJokerPointLimit(750); }, "jokerPointLimit", 750,
     [] { return Value(GameState::LoadJokerPointLimit()); }, 750, true},
    {"SaveJokerCards", [] { GameState::SaveJokerCards(0); }, "jokerCards", 0,
     [] { return Value(GameState::LoadJokerCards()); }, 0, true},
    {"SetHasSeenTutorialHint", [] { GameState::SetHasSeenTutorialHint(); }, "tutorialHint", 1,
     [] { return Value(GameState::HasSeenTutorialHint()); }, true, false},
};

TEST_F(GameStateTest, EveryWriteLandsUnderItsKeyAndFlushesAsTheGameExpects) {
    for (const WriteCase& row : WRITES) {
        SCOPED_TRACE(row.write);
        // Taken anew for each row, because the check is on the difference that this one write
        // makes.
        const int commitsBefore = Store().CommitCount();
        row.save();
        EXPECT_EQ(Store().CommitCount() - commitsBefore, row.flushes ? 1 : 0);
        EXPECT_EQ(Store().HasPendingWrites(), !row.flushes);
        // Comparing optionals makes a missing key fail as well as a wrong value, and looks past
        // GameState at what was really stored.
        EXPECT_EQ(Store().Find(row.key), std::optional<Value>(row.stored));
        EXPECT_EQ(row.load(), row.loaded) << "read at once";

        // For the row that doesn't flush, closing the store is what commits, so the same
        // durability checks hold for it too.
        Reopen();
        EXPECT_EQ(Store().Find(row.key), std::optional<Value>(row.stored)) << "after reopening";
        EXPECT_EQ(row.load(), row.loaded) << "read after reopening";
    }
}

TEST_F(GameStateTest, InitCreatesTheSettingsOfAFirstRunWithoutFlushing) {
    GameState::Init();
    EXPECT_TRUE(GameState::IsSoundEnabled());
    EXPECT_FALSE(GameState::IsGameSaved());
    EXPECT_EQ(Store().GetInt("Sound"), 1);
    // The key itself has to exist, since IsGameSaved also reads as false when nothing is stored.
    ASSERT_TRUE(Store().HasKey("IsGameSaved"));
    EXPECT_EQ(Store().GetInt("IsGameSaved"), 0);
    EXPECT_EQ(Store().CommitCount(), 0);
    EXPECT_TRUE(Store().HasPendingWrites());

    // The next flushing write takes the pending settings along.
    GameState::SaveHighscoreRank(3);
    EXPECT_EQ(Store().CommitCount(), 1);
    EXPECT_FALSE(Store().HasPendingWrites());
}

// Both stored values are the opposite of what Init creates on a first run (sound 1, saved game 0),
// so overwriting either would show. With both keys present, Init leaves nothing pending.
TEST_F(GameStateTest, InitKeepsStoredSettings) {
    GameState::SetIsSoundEnabled(0);
    GameState::SetIsGameSaved(1);
    Reopen();
    GameState::Init();
    EXPECT_FALSE(GameState::IsSoundEnabled());
    EXPECT_EQ(Store().GetInt("Sound"), 0);
    EXPECT_TRUE(GameState::IsGameSaved());
    EXPECT_FALSE(Store().HasPendingWrites());
}

TEST_F(GameStateTest, SoundIsOnOnlyForTheValueOne) {
    for (const int stored : {0, 2, -1, 100}) {
        GameState::SetIsSoundEnabled(stored);
        EXPECT_FALSE(GameState::IsSoundEnabled()) << stored;
    }
    // Written straight to the store, as GameState only takes an integer here. The read doesn't
    // convert text, and the next SetIsSoundEnabled replaces it with a number.
    Store().SetString("Sound", "1");
    EXPECT_FALSE(GameState::IsSoundEnabled()) << "the text \"1\"";
    GameState::SetIsSoundEnabled(1);
    EXPECT_TRUE(GameState::IsSoundEnabled());
}

TEST_F(GameStateTest, HighscoreIsSubmittedOnlyWithANonEmptyIdentifier) {
    EXPECT_FALSE(GameState::HighscoreSubmitted());
    GameState::SaveHighscoreUUID("");
    // The key exists but the highscore still doesn't count as submitted: the content decides, not
    // the presence of the key.
    EXPECT_TRUE(Store().HasKey("HighscoreUUID"));
    EXPECT_FALSE(GameState::HighscoreSubmitted());
    GameState::SaveHighscoreUUID("x");
    EXPECT_TRUE(GameState::HighscoreSubmitted());
}

// The reverse of the identifier's rule: here the presence of the key decides, because 0 is a valid
// score and is also what a missing value reads as.
TEST_F(GameStateTest, HighscoreValueIsAvailableOnceWrittenEvenAsZero) {
    EXPECT_FALSE(GameState::HighscoreValueAvailable());
    GameState::SaveHighscoreValue(0);
    EXPECT_TRUE(GameState::HighscoreValueAvailable());
    EXPECT_EQ(GameState::LoadHighscoreValue(), 0);
}

// An empty tile has to be stored explicitly as -1. A tile left out when saving would come back as
// building type 0, so a save must write the empty tiles as well.
TEST_F(GameStateTest, MissingTileReadsAsBuildingTypeZeroNotAsEmpty) {
    EXPECT_EQ(GameState::LoadBlockType("Tile_0_0"), 0);
    GameState::SaveBlockType("Tile_0_0", -1);
    EXPECT_EQ(GameState::LoadBlockType("Tile_0_0"), -1);
    EXPECT_EQ(GameState::LoadBlockType("Tile_0_1"), 0);
}

TEST_F(GameStateTest, SaveNextBlocksWritesEveryPositionThenTheFlagInOneCommit) {
    GameState::SaveNextBlocks({2, 0, 1});
    EXPECT_EQ(Store().CommitCount(), 1);
    EXPECT_FALSE(Store().HasPendingWrites());
    EXPECT_EQ(Store().GetInt("nextBlocks0"), 2);
    EXPECT_EQ(Store().GetInt("nextBlocks1"), 0);
    // Tells the stored 0 at position 1 from a position that was skipped, as LoadNextBlock gives 0
    // for both.
    ASSERT_TRUE(Store().HasKey("nextBlocks1"));
    EXPECT_EQ(Store().GetInt("nextBlocks2"), 1);
    EXPECT_FALSE(Store().HasKey("nextBlocks3"));
    // SaveNextBlocks raises this flag itself; no call to SetIsGameSaved was made.
    EXPECT_TRUE(GameState::IsGameSaved());

    Reopen();
    EXPECT_EQ(GameState::LoadNextBlock(0), 2);
    EXPECT_EQ(GameState::LoadNextBlock(1), 0);
    EXPECT_EQ(GameState::LoadNextBlock(2), 1);
    EXPECT_TRUE(GameState::IsGameSaved());
}

// Each position holds its own number, so position 10 must be found under nextBlocks10 with the
// value 10. The length of the queue doesn't change the single commit.
TEST_F(GameStateTest, SaveNextBlocksNumbersPositionsInDecimal) {
    GameState::SaveNextBlocks({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    EXPECT_EQ(Store().GetInt("nextBlocks10"), 10);
    EXPECT_EQ(Store().GetInt("nextBlocks11"), 11);
    EXPECT_EQ(Store().CommitCount(), 1);
}

TEST_F(GameStateTest, TutorialHintCountsAtOnceBeforeAnyFlush) {
    GameState::SetHasSeenTutorialHint();
    EXPECT_TRUE(GameState::HasSeenTutorialHint());
    EXPECT_EQ(Store().CommitCount(), 0);
    Reopen();  // closing the store flushes it
    EXPECT_TRUE(GameState::HasSeenTutorialHint());
}

// What the board writes after a turn: counters, every tile, the queue and
// the flag, each call flushing on its own.
void SaveBoard(int score) {
    GameState::SavePopulationScore(score);
    GameState::SaveJokerCards(2);
    // The remainder stays below 500 and so below the limit of 1000 saved next, which means that
    // loading never clamps it.
    GameState::SaveJokerPoints(score % 500);
    GameState::SaveJokerPointLimit(1000);
    for (int x = 0; x < 5; ++x) {
        for (int z = 0; z < 5; ++z) {
            const std::string tile = "Tile_" + std::to_string(x) + "_" + std::to_string(z);
            // Tiles whose x + z is divisible by 3 are empty, the others hold their index in the
            // grid: (1,2) gives -1, (2,2) gives 2 * 5 + 2 = 12. No two buildings share a number,
            // so swapped tiles would be noticed.
            GameState::SaveBlockType(tile, (x + z) % 3 == 0 ? -1 : x * 5 + z);
        }
    }
    GameState::SaveNextBlocks({1, 2, 3});
    // The flag is already 1 after SaveNextBlocks, yet this call still costs a commit of its own.
    GameState::SetIsGameSaved(1);
}

TEST_F(GameStateTest, BoardSaveFlushesOncePerTileAndForEachOtherCall) {
    SaveBoard(100);
    // Four counters, 25 tiles, the queue and the flag: 31 commits for one turn.
    EXPECT_EQ(Store().CommitCount(), 4 + 25 + 1 + 1);
}

TEST_F(GameStateTest, BoardSaveInAWriteGroupIsOneDurableCommit) {
    {
        // While the group lives, the flushes inside SaveBoard are held back. The end of the block
        // destroys it, and that makes the one commit, so the check for 0 has to stay inside.
        KeyValueStore::WriteGroup group(Store());
        SaveBoard(1234);
        EXPECT_EQ(Store().CommitCount(), 0);
    }
    EXPECT_EQ(Store().CommitCount(), 1);
    EXPECT_FALSE(Store().HasPendingWrites());

    Reopen();
    EXPECT_EQ(GameState::LoadPopulationScore(), 1234);
    EXPECT_EQ(GameState::LoadJokerCards(), 2);
    // 1234 % 500 leaves 234.
    EXPECT_EQ(GameState::LoadJokerPoints(), 234);
    EXPECT_EQ(GameState::LoadJokerPointLimit(), 1000);
    for (int x = 0; x < 5; ++x) {
        for (int z = 0; z < 5; ++z) {
            const std::string tile = "Tile_" + std::to_string(x) + "_" + std::to_string(z);
            EXPECT_EQ(GameState::LoadBlockType(tile), (x + z) % 3 == 0 ? -1 : x * 5 + z) << tile;
        }
    }
    EXPECT_EQ(GameState::LoadNextBlock(0), 1);
    EXPECT_EQ(GameState::LoadNextBlock(2), 3);
    EXPECT_TRUE(GameState::IsGameSaved());
    EXPECT_TRUE(console_.Captured().empty());
}

// Counters as a hand-edited or damaged file may hold them, and what the game
// reads back: always within what play itself can reach, so that no score
// overflows and the joker gauge keeps working.
struct ClampCase {
    const char* key;
    int stored;
    std::function<int()> load;
    int loaded;
};

// Two bounds stand out: the rank may go down to -1 instead of 0, and the joker points are capped
// by the limit in force, which is 500 when none is stored.
const ClampCase CLAMPS[] = {
    {"populationScore", INT_MAX - 5, GameState::LoadPopulationScore, GameState::MAX_COUNTER},
    {"populationScore", -40, GameState::LoadPopulationScore, 0},
    {"HighscoreValue", INT_MAX, GameState::LoadHighscoreValue, GameState::MAX_COUNTER},
    {"HighscoreValue", INT_MIN, GameState::LoadHighscoreValue, 0},
    {"HighscoreRank", INT_MIN, GameState::LoadHighscoreRank, -1},
    {"jokerCards", INT_MAX, GameState::LoadJokerCards, GameState::MAX_COUNTER},
    {"jokerCards", -3, GameState::LoadJokerCards, 0},
    {"jokerPointLimit", 0, GameState::LoadJokerPointLimit, GameState::MIN_JOKER_POINT_LIMIT},
    {"jokerPointLimit", INT_MAX, GameState::LoadJokerPointLimit, GameState::MAX_JOKER_POINT_LIMIT},
    {"jokerPoints", -1, GameState::LoadJokerPoints, 0},
    // Above the (default) limit the game would have turned them into a card.
    {"jokerPoints", INT_MAX, GameState::LoadJokerPoints, 500},
};

TEST_F(GameStateTest, CountersReadBackAreClampedToTheirRanges) {
    for (const ClampCase& row : CLAMPS) {
        SCOPED_TRACE(std::string(row.key) + " = " + std::to_string(row.stored));
        // A new store for every row keeps earlier rows from interfering: a jokerPointLimit left
        // behind would move the cap of the jokerPoints rows away from 500.
        KeyValueStore store;  // nothing else stored
        GameState::Attach(&store);
        store.SetInt(row.key, row.stored);
        EXPECT_EQ(row.load(), row.loaded);
        // Storing the clamped result must give the same result again: 500 joker points read as
        // 500, so the bounds themselves belong to the range.
        store.SetInt(row.key, row.loaded);
        EXPECT_EQ(row.load(), row.loaded) << "the limit itself is valid";
        // The store goes out of scope at the end of this pass, so GameState has to let go of it
        // first.
        GameState::Attach(nullptr);
    }
}

// A game marked to continue is only a saved game with its board.
struct SavedGameCase {
    const char* name;
    std::vector<std::pair<std::string, int>> values;
    bool usable;
};

// One stored tile is enough for a board, even an empty one with -1. Without the mark to continue
// no board is asked for, and a population or a queue doesn't stand in for one.
const SavedGameCase SAVED_GAMES[] = {
    {"NothingSaved", {}, true},
    {"FinishedGameWithoutBoard", {{"IsGameSaved", 0}, {"populationScore", 50}}, true},
    {"GameToContinueWithBoard", {{"IsGameSaved", 1}, {"Tile_0_0-blockType", -1}}, true},
    {"GameToContinueWithoutBoard",
     {{"IsGameSaved", 1}, {"populationScore", 50}, {"nextBlocks0", 1}},
     false},
};

TEST_F(GameStateTest, GameToContinueWithoutItsBoardIsNoSavedGame) {
    for (const SavedGameCase& row : SAVED_GAMES) {
        SCOPED_TRACE(row.name);
        KeyValueStore store;
        for (const auto& [key, value] : row.values) {
            store.SetInt(key, value);
        }
        // The store is passed in directly, so these local stores are never attached. An empty
        // optional means the game is usable, otherwise it holds the text of the problem.
        const std::optional<std::string> problem = GameState::SavedGameProblem(store);
        EXPECT_EQ(!problem.has_value(), row.usable) << problem.value_or("");
    }
}

}  // namespace
}  // namespace pz
