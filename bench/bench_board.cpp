// What one headless frame costs while a merge chain flies: a restored board
// with a ready chain, the click that starts it, then frames timed while the
// buildings are in the air (physics, every update, the processes).
//
//   bench_board --benchmark_min_time=1

#include <benchmark/benchmark.h>

#include <sstream>

#include <glm/gtc/quaternion.hpp>

#include "board/Grid.h"
#include "board/Tile.h"
#include "content/StartScene.h"
#include "core/GameState.h"
#include "core/SharedGameData.h"
#include "platform/base/Console.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/KeyValueStore.h"

namespace {

using namespace pz;

constexpr double kFrame = 1.0 / 60.0;

// Member order matters: the engine is built on the console, which writes to the two streams, and
// destruction runs in reverse, so the engine goes first. The constructor leaves a settled board in
// `grid`, ready for one Click. GameState is reached through static calls and holds a pointer to
// this object's store, so keep one ChainBoard alive at a time; the destructor detaches the store.
struct ChainBoard {
    std::ostringstream out;
    std::ostringstream err;
    Console console{out, err};
    KeyValueStore store;
    Engine engine{console, Options()};
    Grid* grid = nullptr;

    static EngineOptions Options() {
        EngineOptions options;
        options.assetsDir = PLAZORA_SOURCE_ASSETS;
        return options;
    }

    ChainBoard() {
        console.StartCapture();
        // Must precede the SaveBlockType and SaveNextBlocks calls below, whose board `grid->Load`
        // then restores.
        GameState::Attach(&store);
        StartScene::RegisterContent(engine);
        StartScene::BuildEventManager(engine);
        auto* data = engine.GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath);
        data->gameAction = GameAction::HighscoreGame;
        data->isRunning = true;
        SceneObject& rig = engine.GetScene().CreateObject("Camera");
        Camera& camera = rig.AddComponent<Camera>();
        camera.isMain = true;
        camera.orthographicSize = 4.0f;
        const glm::vec3 direction = glm::normalize(glm::vec3(1.0f, -0.8f, 1.0f));
        // Backs the camera 30 units off along its view direction, so the centre of the view meets
        // the ground at (1.5, 0, 2).
        rig.GetTransform().SetLocalPosition(glm::vec3(1.5f, 0.0f, 2.0f) - direction * 30.0f);
        rig.GetTransform().SetLocalRotation(glm::quatLookAt(direction, glm::vec3(0, 1, 0)));
        // Two type-0 and two type-1 buildings around (2, 2): a chain of two.
        for (int i = 0; i < 25; ++i) {
            const int x = i / 5;
            const int y = i % 5;
            int type = -1;
            if ((x == 1 && y == 2) || (x == 2 && y == 1))
                type = 0;
            if ((x == 3 && y == 2) || (x == 2 && y == 3))
                type = 1;
            // Runs last and overrides the whole edge, but no pair lies there. (4, 1) gets type 5
            // and (4, 4) type 4, while (2, 2) keeps -1 and stays free for the click.
            if (x == 4 || y == 4)
                type = 4 + (x + y) % 2;  // a busy far edge
            GameState::SaveBlockType("Tile_" + std::to_string(x) + "_" + std::to_string(y), type);
        }
        GameState::SaveNextBlocks({0, 2, 3});
        SceneObject& object =
            engine.GetScene().Instantiate(engine.GetTemplates().Get("Grid"), nullptr, true);
        grid = object.GetComponent<Grid>();
        grid->Init();
        grid->Load(false);
        while (!grid->IsGridReady())
            engine.RunFrame(kFrame);
        for (int i = 0; i < 60; ++i)
            engine.RunFrame(kFrame);  // everything settled
    }
    ~ChainBoard() { GameState::Attach(nullptr); }

    void Click(int x, int y) {
        glm::vec3 top = grid->TileAt(x, y)->GetTransform().WorldPosition();
        // Aims at ground height, whatever the tile's own height is.
        top.y = 0.0f;
        const glm::vec3 screen = Camera::Main(engine.GetScene())->WorldToScreenPoint(top);
        engine.GetInput().MovePointer({screen.x, screen.y});
        engine.GetInput().PressPointer();
        // This frame lets the game see the pointer down; the release is only seen in the next
        // frame the caller runs.
        engine.RunFrame(kFrame);
        engine.GetInput().ReleasePointer();
    }
};

// A chain uses up its board, so each iteration builds a new one off the clock. Click runs 1 frame
// and the loop 19, so timing starts 20/60 = 0.33 s after the press and covers the next 10 frames.
void BM_FrameDuringMergeChain(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto board = std::make_unique<ChainBoard>();
        board->Click(2, 2);
        // Past the 0.3 s pause: the first group is in the air.
        for (int i = 0; i < 19; ++i)
            board->engine.RunFrame(kFrame);
        state.ResumeTiming();
        for (int i = 0; i < 10; ++i)
            board->engine.RunFrame(kFrame);
        state.PauseTiming();
        // Destroyed here while timing is paused; left to the end of the scope, the teardown would
        // be measured.
        board.reset();
        state.ResumeTiming();
    }
    // One iteration is 10 frames, so the reported time is for ten; this rate gives frames per
    // second instead.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameDuringMergeChain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
