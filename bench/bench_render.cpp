// What drawing the game costs in a real window: the in-game scene (the saved
// board of bench_frame's FullGame with its buildings, the island around it
// standing still, the in-game screen on top) against an empty frame (clear
// and swap) in the same 1280 x 720 window. The game frame is timed as
// the windowed runner draws it: the scene and the interface turned into a
// RenderFrame, drawn, swapped. Empty frames are timed interleaved with the
// game frames, one before each, so both see the same machine; they are drawn
// by a renderer of their own, so that the game's renderer sees only game
// frames, as it does in the game. `ratio` is the game frame over the empty
// one. The software renderer of Xvfb finishes its work inside the swap, so
// the swap's return is the end of the frame.
//
// Two game frames: BM_GameFrameAtRest, the board at rest, whose world and
// interface the renderer keeps from one frame to the next; BM_GameFrameMoving, the same
// frame with the camera nudged a hair every frame (as a camera shake or a
// falling building would change the world), so the world is drawn anew
// each time. Both at the full picture (quality high).
// BM_GameFramePlaying: the game's own frame run between two draws
// (not timed), as while a game is played, with the pointer off the board (0)
// or resting on a free tile (1), so that the next building's ghost and the
// rings of what it would merge are shown: what the preview adds to a frame.
//
// BM_MovingFrame/LEVEL/WIDTHxHEIGHT: the moving frame at each quality level
// and at 1280 x 720 and 1920 x 1080, with BM_EmptyFrame/WIDTHxHEIGHT beside
// them. `auto` starts where the game starts and is told every frame's time,
// as the game's window does; its `level` counter is where it ended (0 low,
// 1 medium, 2 high).
//
// Needs a display as large as the largest window:
//   xvfb-run -a -s "-screen 0 1920x1200x24" bench_render --benchmark_min_time=3
//   ... --benchmark_filter='BM_(Empty|Moving)Frame'   (the levels side by side)

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include <sys/resource.h>
#include <glm/gtc/matrix_transform.hpp>

#include "BenchWindow.h"
#include "FullGame.h"
#include "app/GameFacts.h"
#include "board/Grid.h"
#include "board/Tile.h"
#include "platform/base/Console.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Window.h"

namespace {

using namespace pz;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The window and its renderer, with the game settled on its board.
class RenderRig {
  public:
    explicit RenderRig(QualityPreference quality = QualityPreference::High, int width = kWidth,
                       int height = kHeight)
        : stand_("Plazora render benchmark", width, height),
          renderer_(stand_.font, stand_.console, quality),
          empty_(stand_) {
        const glm::ivec2 size = stand_.window.DrawableSize();
        game_.GetEngine().SetViewport(size.x, size.y);
        game_.ContinueAndSettle();
    }

    // One frame as WindowFrontEnd::Render draws it; `moving` nudges the
    // camera by a hair, alternately one way and back.
    double GameFrame(bool moving) {
        const Clock::time_point begin = Clock::now();
        RenderFrame frame = SceneRenderer::Build(game_.GetEngine().Context());
        if (moving) {
            nudge_ = -nudge_;
            frame.view = glm::translate(frame.view, glm::vec3(nudge_, 0.0f, 0.0f));
        }
        frame.ui = game_.GetEngine().GetUi().BuildDrawList(game_.GetEngine().Context());
        meshes_ = frame.meshes.size();
        particles_ = frame.particles.size();
        triangles_ = 0;
        for (const MeshDraw& draw : frame.meshes) {
            if (draw.mesh) {
                triangles_ += draw.mesh->indices.size() / 3;
            }
        }
        renderer_.Draw(frame);
        stand_.window.SwapBuffers();
        const double seconds = bench::SecondsSince(begin);
        renderer_.ObserveFrameTime(
            std::chrono::duration<double>(Clock::now().time_since_epoch()).count(), seconds);
        return seconds;
    }

    // Rests the pointer on the first free tile, or off the board; false if
    // the board has no free tile.
    bool RestPointer(bool onFreeTile) {
        if (!onFreeTile) {
            game_.GetEngine().GetInput().MovePointer({2.0f, 2.0f});
            return true;
        }
        Grid* grid = game_.GetGrid();
        const Camera* camera = Camera::Main(game_.GetEngine().GetScene());
        if (grid == nullptr || camera == nullptr) {
            return false;
        }
        for (const Ref<Tile>& ref : grid->Tiles()) {
            if (const Tile* tile = ref.Get(); tile && tile->GetBlockType() == -1) {
                glm::vec3 top = tile->GetTransform().WorldPosition();
                top.y = 0.0f;
                const glm::vec3 screen = camera->WorldToScreenPoint(top);
                game_.GetEngine().GetInput().MovePointer({screen.x, screen.y});
                for (int i = 0; i < 30; ++i) {
                    StepGame();
                }
                return true;
            }
        }
        return false;
    }
    void StepGame() { game_.GetEngine().RunFrame(1.0 / 60.0); }

    double EmptyFrame() { return empty_.Draw(); }

    glm::ivec2 GameFrameSize() const { return stand_.window.DrawableSize(); }
    std::size_t Meshes() const { return meshes_; }
    std::size_t Particles() const { return particles_; }
    std::size_t Triangles() const { return triangles_; }
    std::string Description() const { return renderer_.Description(); }
    const GlRenderer& Renderer() const { return renderer_; }

  private:
    bench::FullGame game_;  // outlives the renderer, whose uploads it feeds
    bench::GlStand stand_;
    GlRenderer renderer_;
    bench::EmptyFrame empty_;
    float nudge_ = 1e-4f;
    std::size_t meshes_ = 0;
    std::size_t particles_ = 0;
    std::size_t triangles_ = 0;
};

// User and system time of every thread of the process so far.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::unique_ptr<RenderRig> OpenRig(benchmark::State& state,
                                   QualityPreference quality = QualityPreference::High,
                                   int width = kWidth, int height = kHeight) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no DISPLAY: run under xvfb-run -a -s \"-screen 0 1920x1200x24\"");
        return nullptr;
    }
    try {
        auto rig = std::make_unique<RenderRig>(quality, width, height);
        if (rig->GameFrameSize() != glm::ivec2(width, height)) {
            state.SkipWithError("the display is smaller than the window");
            return nullptr;
        }
        return rig;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

void BM_EmptyFrame(benchmark::State& state, int width, int height) {
    std::unique_ptr<RenderRig> rig = OpenRig(state, QualityPreference::High, width, height);
    if (!rig) {
        return;
    }
    rig->EmptyFrame();  // the first frame allocates the offscreen target
    for (auto _ : state) {
        state.SetIterationTime(rig->EmptyFrame());
    }
    state.SetLabel(rig->Description());
}
BENCHMARK_CAPTURE(BM_EmptyFrame, 1280x720, 1280, 720)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EmptyFrame, 1920x1080, 1920, 1080)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void GameFrames(benchmark::State& state, bool moving,
                QualityPreference quality = QualityPreference::High, int width = kWidth,
                int height = kHeight, std::optional<bool> playing = {}) {
    std::unique_ptr<RenderRig> rig = OpenRig(state, quality, width, height);
    if (!rig) {
        return;
    }
    if (playing && !rig->RestPointer(*playing)) {
        state.SkipWithError("the board has no free tile");
        return;
    }
    rig->GameFrame(moving);  // uploads every mesh once
    rig->EmptyFrame();
    double empty = 0.0;
    double game = 0.0;
    double cpu = 0.0;
    double reused = 0.0;  // frames that put a kept world back
    for (auto _ : state) {
        if (playing) {
            rig->StepGame();  // outside the manual time
        }
        empty += rig->EmptyFrame();
        const double cpuBefore = ProcessCpuSeconds();
        const double seconds = rig->GameFrame(moving);
        cpu += ProcessCpuSeconds() - cpuBefore;
        reused += rig->Renderer().ReusedWorld() ? 1.0 : 0.0;
        game += seconds;
        state.SetIterationTime(seconds);
    }
    const double frames = static_cast<double>(state.iterations());
    // Summed over the renderer's threads: steadier than the wall clock on a
    // busy machine, and what a software renderer takes from the player's.
    state.counters["cpu_ms"] = frames > 0 ? cpu / frames * 1e3 : 0.0;
    state.counters["reused"] = frames > 0 ? reused / frames : 0.0;
    state.counters["empty_ms"] = frames > 0 ? empty / frames * 1e3 : 0.0;
    state.counters["ratio"] = empty > 0 ? game / empty : 0.0;
    state.counters["meshes"] = static_cast<double>(rig->Meshes());
    state.counters["particles"] = static_cast<double>(rig->Particles());
    state.counters["triangles"] = static_cast<double>(rig->Triangles());
    state.counters["level"] = static_cast<double>(rig->Renderer().ActiveQuality());
}

void BM_GameFrameAtRest(benchmark::State& state) {
    GameFrames(state, false);
}
BENCHMARK(BM_GameFrameAtRest)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FrameAtRest(benchmark::State& state, QualityPreference quality) {
    GameFrames(state, false, quality);
}
BENCHMARK_CAPTURE(BM_FrameAtRest, low, QualityPreference::Low)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_GameFrameMoving(benchmark::State& state) {
    GameFrames(state, true);
}
BENCHMARK(BM_GameFrameMoving)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MovingFrame(benchmark::State& state, QualityPreference quality, int width, int height) {
    GameFrames(state, true, quality, width, height);
}
// Registered by name, BM_MovingFrame/LEVEL/WIDTHxHEIGHT, so that a filter
// picks a level or a size.
const bool kMovingFramesRegistered = [] {
    struct Size {
        int width;
        int height;
    };
    for (const QualityPreference level : {QualityPreference::High, QualityPreference::Medium,
                                          QualityPreference::Low, QualityPreference::Auto}) {
        for (const Size size : {Size{1280, 720}, Size{1920, 1080}}) {
            const std::string name = "BM_MovingFrame/" + std::string(QualityName(level)) + "/" +
                                     std::to_string(size.width) + "x" + std::to_string(size.height);
            benchmark::RegisterBenchmark(name.c_str(), BM_MovingFrame, level, size.width,
                                         size.height)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

void BM_GameFramePlaying(benchmark::State& state) {
    GameFrames(state, false, QualityPreference::High, kWidth, kHeight, state.range(0) != 0);
}
BENCHMARK(BM_GameFramePlaying)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
