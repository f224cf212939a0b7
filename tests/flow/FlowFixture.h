/*
 * Runs the start scene frame by frame in the test process, so flow tests can raise named events
 * and step the engine until the game reaches a state. SetUp builds the scene and fetches the
 * shared data asset, through which tests read the current action. The waiting helpers step frames
 * themselves, and StartNewGame uses them to go from the main menu to a ready board.
 */
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "board/Grid.h"
#include "board/Tile.h"
#include "board/WeightedRandomizer.h"
#include "content/GameEvents.h"
#include "content/StartScene.h"
#include "core/GameEvent.h"
#include "core/GameState.h"
#include "core/Logger.h"
#include "core/SharedGameData.h"
#include "effects/Environment.h"
#include "flow/Game.h"
#include "flow/Level.h"
#include "platform/store/KeyValueStore.h"
#include "support/TestEngine.h"

namespace pz::test {

// The whole start scene, headless, on an in-memory store.
class FlowFixture : public ::testing::Test {
  protected:
    TestEngine t;
    KeyValueStore store;
    SharedGameData* data = nullptr;

    void SetUp() override {
        // Store, console and seed are in place before the scene is built and its first frame runs.
        GameState::Attach(&store);
        Logger::SetConsole(&t.console);
        WeightedRandomizer<int>::Seed(77);
        StartScene::RegisterContent(t.engine, std::string("en"));
        StartScene::Build(t.engine);
        data = t.engine.GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath);
        t.Frames(1);  // the controller starts in the first frame
    }
    void TearDown() override {
        // GameState and Logger outlive the fixture, so they let go of the store and the console
        // before those members are destroyed.
        GameState::Attach(nullptr);
        Logger::SetConsole(nullptr);
        Logger::SetLogLevel(LogLevel::FINEST);
    }

    GameAction Action() const { return data->gameAction; }

    void Raise(const char* name) {
        GameEventManager::Raise(GameEvents::Get(t.engine.GetAssets(), name));
    }

    // The condition is tested before each frame and once after the limit, so one that already
    // holds costs no frame. The limit counts engine time, not real time.
    bool RunUntil(const std::function<bool()>& done, double seconds = 30.0) {
        const double end = t.engine.Time() + seconds;
        while (t.engine.Time() < end) {
            if (done())
                return true;
            t.Frames(1);
        }
        return done();
    }
    bool RunUntilAction(GameAction action, double seconds = 30.0) {
        return RunUntil([&] { return Action() == action; }, seconds);
    }

    Game& GetGame() { return *t.GetScene().Find("Game")->GetComponent<Game>(); }
    // Null while the level has no grid, as in the main menu.
    Grid* GetGrid() {
        Level* level = GetGame().level.Get();
        return level ? level->grid.Get() : nullptr;
    }
    bool BoardReady() {
        Grid* grid = GetGrid();
        return grid && grid->IsInitialized() && grid->IsNextTileReady() &&
               grid->IsMergeProcessComplete();
    }

    // Main menu -> new game -> (hint answered no) -> a ready board.
    void StartNewGame() {
        ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
        Raise("OnNewGame");
        ASSERT_TRUE(RunUntil([&] {
            return Action() == GameAction::HighscoreGame || Action() == GameAction::Tutorial;
        }));
        if (Action() == GameAction::Tutorial) {
            Raise("OnTutorialHintNo");
            ASSERT_TRUE(RunUntilAction(GameAction::HighscoreGame));
        }
        ASSERT_TRUE(RunUntil([&] { return BoardReady(); }));
        t.Frames(2);  // the grid reports its readiness in its next update
    }
};

}  // namespace pz::test
