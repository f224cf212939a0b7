#pragma once

// The whole game for the benchmarks: the start scene built as the game builds
// it (StartScene), headless, on an in-memory store that holds a saved board
// with the longest merge chain one placement can start, waiting in the main
// menu. Header-only: each benchmark program is one source file.

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "board/Grid.h"
#include "board/Tile.h"
#include "board/WeightedRandomizer.h"
#include "content/GameEvents.h"
#include "content/StartScene.h"
#include "core/GameEventManager.h"
#include "core/GameState.h"
#include "core/Logger.h"
#include "core/SharedGameData.h"
#include "flow/Game.h"
#include "flow/Level.h"
#include "platform/base/Console.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/store/KeyValueStore.h"

namespace pz::bench {

inline constexpr double kFrame = 1.0 / 60.0;
inline constexpr int kSetupFrameLimit = 60 * 30;

// The saved board: type 0 comes next and goes on (2, 2); the cross around it
// holds two tiles of each of the types 0 to 3, one arm per type, so each
// merge's result meets the next pair. Every other tile holds a building of
// type 5, 6 or 7, none of which takes part.
inline int SavedType(int x, int y) {
    if (x == 2 && y == 2)
        return -1;
    if (x == 2 && y < 2)
        return 0;
    if (y == 2 && x < 2)
        return 1;
    if (y == 2 && x > 2)
        return 2;
    if (x == 2 && y > 2)
        return 3;
    return 5 + (x + 2 * y) % 3;
}

inline void SaveChainBoard() {
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) {
            GameState::SaveBlockType("Tile_" + std::to_string(x) + "_" + std::to_string(y),
                                     SavedType(x, y));
        }
    }
    GameState::SaveNextBlocks({0, 1, 2});
    GameState::SetHasSeenTutorialHint();  // straight into the game
}

// The game waiting in the main menu; Continue() loads the saved board.
class FullGame {
  public:
    FullGame() {
        console_.StartCapture();
        GameState::Attach(&store_);
        Logger::SetConsole(&console_);
        WeightedRandomizer<int>::Seed(77);
        SaveChainBoard();
        StartScene::RegisterContent(engine_, std::string("en"));
        StartScene::Build(engine_);
        data_ = engine_.GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath);
        engine_.RunFrame(kFrame);  // the controller starts in the first frame
        RunUntil([&] { return data_->gameAction == GameAction::MainMenu; });
    }
    ~FullGame() {
        GameState::Attach(nullptr);
        Logger::SetConsole(nullptr);
    }
    FullGame(const FullGame&) = delete;
    FullGame& operator=(const FullGame&) = delete;

    Engine& GetEngine() { return engine_; }

    void Continue() { Raise("OnContinueGame"); }
    // Back to the main menu once the board is idle, the level unloaded and
    // the chain board saved again: ready to continue it once more.
    void BackToMenu() {
        if (GetGrid() != nullptr) {
            // The pause waits for the grid's own word that it is ready.
            RunUntil([&] { return BoardIdle() && data_->isGridReady; });
            Raise("OnPauseGame");
            RunUntil(
                [&] { return data_->gameAction == GameAction::MainMenu && GetGrid() == nullptr; });
        }
        SaveChainBoard();
    }
    // Continues and waits until the board is built and idle and the
    // surroundings stand still.
    void ContinueAndSettle() {
        Continue();
        RunUntil([&] { return BoardIdle(); });
        for (int i = 0; i < 60; ++i) {
            engine_.RunFrame(kFrame);
        }
    }

    Grid* GetGrid() {
        SceneObject* object = engine_.GetScene().Find("Game");
        Game* game = object != nullptr ? object->GetComponent<Game>() : nullptr;
        Level* level = game != nullptr ? game->level.Get() : nullptr;
        return level != nullptr ? level->grid.Get() : nullptr;
    }

    bool BoardIdle() {
        Grid* grid = GetGrid();
        return grid != nullptr && grid->IsInitialized() && grid->IsNextTileReady() &&
               grid->IsMergeProcessComplete() && !grid->IsTurnRunning() &&
               data_->gameAction == GameAction::HighscoreGame;
    }

    // Presses and releases the pointer over a tile, as a player's click.
    void ClickTile(int x, int y) {
        glm::vec3 top = GetGrid()->TileAt(x, y)->GetTransform().WorldPosition();
        top.y = 0.0f;
        const glm::vec3 screen = Camera::Main(engine_.GetScene())->WorldToScreenPoint(top);
        engine_.GetInput().MovePointer({screen.x, screen.y});
        engine_.GetInput().PressPointer();
        engine_.RunFrame(kFrame);
        engine_.GetInput().ReleasePointer();
    }

    template <typename Done>
    void RunUntil(Done done) {
        for (int i = 0; i < kSetupFrameLimit && !done(); ++i) {
            engine_.RunFrame(kFrame);
        }
        if (!done()) {
            throw std::runtime_error("the game never reached the benchmark's moment");
        }
    }

  private:
    void Raise(const char* event) {
        GameEventManager::Raise(GameEvents::Get(engine_.GetAssets(), event));
    }

    std::ostringstream out_;
    std::ostringstream err_;
    Console console_{out_, err_};
    KeyValueStore store_;
    Engine engine_{console_, Options()};
    SharedGameData* data_ = nullptr;

    static EngineOptions Options() {
        EngineOptions options;
        options.assetsDir = PLAZORA_SOURCE_ASSETS;
        options.seed = 1234;
        return options;
    }
};

}  // namespace pz::bench
