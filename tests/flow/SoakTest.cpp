/*
 * Plays the game inside the test process and has a checker compare its state with the rules after
 * every frame. One test lets a player run many random games and expects no complaint. The others
 * test the checker: they start a normal game, wait until the board is at rest, break one thing
 * directly and expect the very next frame's complaints to name it. All of them keep their save
 * file in a scratch folder that is made anew for each test and removed afterwards.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "board/Building.h"
#include "board/Grid.h"
#include "board/Tile.h"
#include "content/GameEvents.h"
#include "core/GameEvent.h"
#include "core/GameEventManager.h"
#include "core/GameState.h"
#include "core/SharedGameData.h"
#include "flow/Game.h"
#include "flow/Level.h"
#include "platform/runtime/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "support/BoardEventRecorder.h"
#include "support/GameRun.h"
#include "support/SoakChecker.h"
#include "support/SoakPlayer.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;

// The store on a RAM disk when there is one: the soak plays the game, not
// the disk's flushes.
fs::path ScratchDir(std::string name) {
    // A slash would be taken as a subfolder: "NamesTheBrokenRule/NegativeCards" becomes
    // "NamesTheBrokenRule-NegativeCards".
    std::replace(name.begin(), name.end(), '/', '-');  // parameterised tests' names
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // The process id keeps test processes that run at the same time out of each other's folders.
    return base / ("plazora-" + name + "-" + std::to_string(getpid()));
}

class ScratchDirTest : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        dir = ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by a run that died could still be here. An old
        // save in it would change how the game starts.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

using SoakTest = ScratchDirTest;

// An unoptimised or sanitised build plays a game ten to twenty times
// slower than the suite's own build (RelWithDebInfo), so it plays fewer.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define PLAZORA_SLOW_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
// Clang with the address sanitizer and no optimisation reaches both definitions. That compiles
// because the two are identical, so keep their values the same.
#define PLAZORA_SLOW_BUILD 1
#endif
#ifdef PLAZORA_SLOW_BUILD
constexpr int kSoakGames = 12;
#else
constexpr int kSoakGames = 50;
#endif

// Seeded random games in this process, every rule checked after every
// frame. Coarse frame times keep the suite's share small; the long soak
// (scripts/soak) plays at 30, 60 and 120 frames per second.
TEST_F(SoakTest, RandomGamesKeepEveryRule) {
    constexpr int kGames = kSoakGames;
    SoakOptions options;
    options.storeFile = dir / "plazora.db";
    // A fixed seed, so that a failure can be played again.
    options.seed = 2024;
    options.games = kGames;
    options.frameTimes = {1.0 / 30.0, 1.0 / 20.0, 1.0 / 10.0};
    const SoakResult result = SoakPlayer(options).Run();
    // The messages are joined so that a failed count prints the broken rules and not just a
    // number.
    std::string messages;
    for (const std::string& message : result.messages) {
        messages += message + "\n";
    }
    EXPECT_EQ(result.failures, 0) << messages;
    EXPECT_EQ(result.games, kGames);
    // The player went everywhere the rules are about.
    const SoakChecker::Stats& stats = result.stats;
    // These lower limits guard against an empty success: a player that never restored a game or
    // never got a joker would break no rule about them either.
    EXPECT_GT(result.runs, 1);
    EXPECT_GT(stats.restores, 0);
    EXPECT_GT(stats.settledMenus, 1);
    EXPECT_GT(stats.jokers, 0);
    EXPECT_GT(stats.tutorials, 0);
    // A turn that was cut short need not have been saved, every other one must be. With 40 turns
    // and 2 interrupted, at least 38 saves are needed; more are allowed.
    EXPECT_GE(stats.saves, stats.turns - stats.interruptedTurns);
    EXPECT_LE(stats.longestGameFrames, SoakChecker::kMaxGameFrames);
    std::cout << "[ soak     ] games " << result.games << " frames " << result.frames << " runs "
              << result.runs << " turns " << stats.turns << " saves " << stats.saves << " restores "
              << stats.restores << " settled menus " << stats.settledMenus << " jokers "
              << stats.jokers << " tutorials " << stats.tutorials << '\n';
}

// The checker itself: a game started the way the player would, then one
// rule broken behind the game's back; the checker must name it.
struct Sabotage {
    const char* name;
    // Called once, between two frames, with the board at rest. It gets the engine, the store, the
    // shared data and the grid, so a case can change one of them and leave the others
    // contradicting it.
    std::function<void(Engine&, KeyValueStore&, SharedGameData&, Grid&)> apply;
    const char* expected;  // part of the checker's message
};

class SoakCheckerTest : public ScratchDirTest, public ::testing::WithParamInterface<Sabotage> {
  protected:
    static constexpr double kFrame = 1.0 / 30.0;

    std::unique_ptr<GameRun> run;
    SoakChecker checker;
    // Taken from the assets of the run's engine, so it must not be used once run is reset.
    SharedGameData* data = nullptr;

    void SetUp() override {
        // The base goes first, because it sets and creates the folder that the store file is
        // placed in.
        ScratchDirTest::SetUp();
        GameRun::Options options;
        options.storeFile = dir / "plazora.db";
        run = std::make_unique<GameRun>(options);
        // The recorder is attached before the first frame, so the checker knows the game's events
        // from the start.
        checker.StartRun(BoardEventRecorder::AddTo(run->GetEngine()));
        data = run->GetEngine().GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath);
    }
    void TearDown() override {
        // The run has its store file in the folder, so it has to end before the base removes that
        // folder.
        run.reset();
        ScratchDirTest::TearDown();
    }

    // The tests advance the game only through here, so no frame goes unchecked. The checker is
    // given the same frame time as the engine; an empty result means that no rule was broken.
    std::vector<std::string> Frame() {
        run->GetEngine().RunFrame(kFrame);
        return checker.AfterFrame(run->GetEngine(), run->Store(), kFrame);
    }
    void Raise(const char* name) {
        GameEventManager::Raise(GameEvents::Get(run->GetEngine().GetAssets(), name));
    }
    // Looked up anew on each call, since there is no grid until the game has a level; until then
    // the result is null.
    Grid* GetGrid() {
        Game* game = run->GetEngine().GetScene().Find("Game")->GetComponent<Game>();
        return game->level.Get() ? game->level.Get()->grid.Get() : nullptr;
    }
    // Gives up after 1200 frames, which at 1/30 s each are 40 seconds of game time. The condition
    // is tested before each frame, so one that already holds costs none. A complaint on the way
    // fails at once, otherwise a fault in the normal game could pass for the effect of the
    // sabotage.
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1200 && !done(); ++i) {
            const std::vector<std::string> problems = Frame();
            if (!problems.empty()) {
                ADD_FAILURE() << "a fair game broke a rule: " << problems.front();
                return false;
            }
        }
        return done();
    }
    // The sabotage needs a board at rest: during a turn a new building or a score popup is part of
    // normal play and would prove nothing.
    bool Idle() {
        Grid* grid = GetGrid();
        return data->gameAction == GameAction::HighscoreGame && grid != nullptr &&
               grid->IsInitialized() && grid->IsNextTileReady() && grid->IsMergeProcessComplete();
    }
};

TEST_P(SoakCheckerTest, NamesTheBrokenRule) {
    ASSERT_TRUE(Frame().empty());  // the controller starts in the first frame
    ASSERT_TRUE(RunUntil([&] { return data->gameAction == GameAction::MainMenu; }));
    Raise("OnNewGame");
    ASSERT_TRUE(RunUntil([&] { return data->gameAction == GameAction::Tutorial; }));
    Raise("OnTutorialHintNo");
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    // One more clean frame right before the break, so whatever is reported next comes from the
    // break.
    ASSERT_TRUE(Frame().empty());
    GetParam().apply(run->GetEngine(), run->Store(), *data, *GetGrid());
    const std::vector<std::string> problems = Frame();
    std::string all;
    for (const std::string& problem : problems) {
        all += problem + "\n";
    }
    // Only part of the text is looked for, since one break may upset several rules at once.
    EXPECT_NE(all.find(GetParam().expected), std::string::npos) << all;
}

// The first tile without a building, which is block type -1, or null on a full board. The board of
// a game just started still has free tiles.
Tile* FreeTile(Grid& grid) {
    for (const Ref<Tile>& tile : grid.Tiles()) {
        if (tile.Get() != nullptr && tile.Get()->GetBlockType() == -1) {
            return tile.Get();
        }
    }
    return nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SoakCheckerTest,
    ::testing::Values(
        Sabotage{
            "PopulationWithoutPopup",
            [](Engine&, KeyValueStore&, SharedGameData& data, Grid&) { data.populationScore += 7; },
            "the population is"},
        Sabotage{"NegativeCards",
                 [](Engine&, KeyValueStore&, SharedGameData& data, Grid&) {
                     data.currentJokerCards = -1;
                 },
                 "counters out of range"},
        Sabotage{"UnknownState",
                 [](Engine&, KeyValueStore&, SharedGameData& data, Grid&) {
                     data.gameAction = static_cast<GameAction>(99);
                 },
                 "none of the game's states"},
        Sabotage{"StateWithoutItsScreen",
                 [](Engine&, KeyValueStore&, SharedGameData& data, Grid&) {
                     // Only the action changes; the screens on display are still those of the
                     // running game.
                     data.gameAction = GameAction::JokerMenu;
                 },
                 "shows the screens"},
        Sabotage{"SaveOfAnotherBoard",
                 [](Engine&, KeyValueStore& store, SharedGameData&, Grid&) {
                     // The store now holds type 6 for this tile while the board in memory keeps
                     // what it had.
                     store.SetInt(GameState::BlockTypeKey("Tile_2_2"), 6);
                     store.Flush();
                 },
                 "is not the board"},
        Sabotage{"FullBoardOffered",
                 [](Engine&, KeyValueStore& store, SharedGameData&, Grid&) {
                     // Writes type 0, a building, for all 25 tiles of the 5 by 5 board. Only the
                     // save is full; the board being played is not touched.
                     for (int x = 0; x < 5; ++x) {
                         for (int y = 0; y < 5; ++y) {
                             store.SetInt(GameState::BlockTypeKey("Tile_" + std::to_string(x) +
                                                                  "_" + std::to_string(y)),
                                          0);
                         }
                     }
                     store.Flush();
                 },
                 "offers a full board"},
        Sabotage{"BuildingWithoutATurn",
                 [](Engine&, KeyValueStore&, SharedGameData&, Grid& grid) {
                     // Puts the block on the tile directly, without the click that would begin a
                     // turn.
                     FreeTile(grid)->AddBlock(*grid.blocks[0].Get());
                 },
                 "the board says a turn is not running"},
        Sabotage{
            "JokerForNothing",
            [](Engine& engine, KeyValueStore&, SharedGameData&, Grid&) {
                GameEventManager* manager =
                    engine.GetScene().Find("GameEventManager")->GetComponent<GameEventManager>();
                // Raise is given only the event, so its arguments have to be in the manager
                // beforehand. The 2 is the number of cards in the expected message, though no
                // cards were taken.
                manager->eventArgs = std::vector<EventArg>{EventArg(2)};
                GameEventManager::Raise(
                    GameEvents::Get(engine.GetAssets(), "OnPlaceJokerBuilding"));
            },
            "for 2 cards took the cards from"},
        Sabotage{
            "PopupOutsideATurn",
            [](Engine& engine, KeyValueStore&, SharedGameData&, Grid& grid) {
                GameEventManager* manager =
                    engine.GetScene().Find("GameEventManager")->GetComponent<GameEventManager>();
                // The event itself is a regular one with its arguments in place; what breaks the
                // rule is that it comes while no turn is running.
                manager->eventArgs =
                    std::vector<EventArg>{Ref<Component>(grid.Tiles()[0].Get()), 0, 1};
                GameEventManager::Raise(manager->OnShowAdditionalScore);
            },
            "outside any turn"}),
    [](const ::testing::TestParamInfo<Sabotage>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pz::test
