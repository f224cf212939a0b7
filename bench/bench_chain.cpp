// The main thread's work in the frames of a merge chain, drawn in a real
// 1280 x 720 window: FullGame's saved board continued, the tile that sets
// off the longest chain clicked, and every frame of the chain run by the
// engine with the windowed game's render step (the scene and the interface
// turned into a RenderFrame, drawn, swapped), until the turn ends. The
// moment is replayed (back to the main menu, the board saved again,
// continued again; none of it timed) for as long as the benchmark runs.
//
// Each frame's time is the wall clock; `main_ms` is the main thread's own
// processor time per frame (CLOCK_THREAD_CPUTIME_ID), what a software
// renderer's setup, the driver and the game cost on that thread while the
// renderer's helper threads shade. It is split into `update_ms` (the
// game's frame up to the render step), `build_ms` (scene and interface to
// a RenderFrame), `draw_ms` (the renderer's calls) and `swap_ms` (showing
// the frame; the software renderer finishes its work there).
//
// Needs a display:
//   xvfb-run -a -s "-screen 0 1280x800x24" bench_chain --benchmark_min_time=5

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "BenchWindow.h"
#include "FullGame.h"
#include "app/GameFacts.h"
#include "platform/base/Console.h"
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

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Where one frame's main-thread time went, in seconds.
struct FrameParts {
    double update = 0.0;
    double build = 0.0;
    double draw = 0.0;
    double swap = 0.0;
    double total = 0.0;  // the whole frame, end-of-frame work included
};

class ChainRig {
  public:
    ChainRig()
        : stand_("Plazora chain benchmark", kWidth, kHeight),
          renderer_(stand_.font, stand_.console) {
        const glm::ivec2 size = stand_.window.DrawableSize();
        game_.GetEngine().SetViewport(size.x, size.y);
    }

    // Continues the saved board and clicks the chain's tile; not timed.
    // The set-up's frames are not drawn: only the chain's are measured.
    void StartChain() {
        game_.GetEngine().SetRenderCallback(nullptr);
        game_.BackToMenu();
        game_.ContinueAndSettle();
        game_.GetEngine().SetRenderCallback([this] { Render(); });
        game_.ClickTile(2, 2);
    }

    bool ChainRunning() {
        Grid* grid = game_.GetGrid();
        if (grid != nullptr) {
            merges_ = std::max(merges_, grid->MergeIterations() - 1);
        }
        return grid != nullptr && grid->IsTurnRunning();
    }

    // One frame of the chain: its wall time; its main-thread parts are added up.
    double Frame() {
        const Clock::time_point begin = Clock::now();
        frameStart_ = ThreadCpuSeconds();
        timing_ = true;
        game_.GetEngine().RunFrame(bench::kFrame);
        timing_ = false;
        sum_.total += ThreadCpuSeconds() - frameStart_;
        ++frames_;
        return std::chrono::duration<double>(Clock::now() - begin).count();
    }

    long Frames() const { return frames_; }
    int Merges() const { return merges_; }
    const FrameParts& Sum() const { return sum_; }

  private:
    // WindowFrontEnd::Render's steps, each timed on this thread.
    void Render() {
        const double start = ThreadCpuSeconds();
        RenderFrame frame = SceneRenderer::Build(game_.GetEngine().Context());
        frame.ui = game_.GetEngine().GetUi().BuildDrawList(game_.GetEngine().Context());
        const double built = ThreadCpuSeconds();
        renderer_.Draw(frame);
        const double drawn = ThreadCpuSeconds();
        stand_.window.SwapBuffers();
        const double swapped = ThreadCpuSeconds();
        if (!timing_) {
            return;  // a frame of the set-up
        }
        sum_.update += start - frameStart_;
        sum_.build += built - start;
        sum_.draw += drawn - built;
        sum_.swap += swapped - drawn;
    }

    bench::FullGame game_;  // outlives the renderer, whose uploads it feeds
    bench::GlStand stand_;
    GlRenderer renderer_;
    double frameStart_ = 0.0;
    bool timing_ = false;
    FrameParts sum_;
    long frames_ = 0;
    int merges_ = 0;
};

void BM_MergeChainFrame(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no DISPLAY: run under xvfb-run -a -s \"-screen 0 1280x800x24\"");
        return;
    }
    std::unique_ptr<ChainRig> rig;
    try {
        rig = std::make_unique<ChainRig>();
        rig->StartChain();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) {
        if (!rig->ChainRunning()) {
            state.PauseTiming();
            rig->StartChain();
            state.ResumeTiming();
        }
        state.SetIterationTime(rig->Frame());
    }
    const double frames = static_cast<double>(std::max(rig->Frames(), 1L));
    const FrameParts& sum = rig->Sum();
    state.counters["main_ms"] = sum.total / frames * 1e3;
    state.counters["update_ms"] = sum.update / frames * 1e3;
    state.counters["build_ms"] = sum.build / frames * 1e3;
    state.counters["draw_ms"] = sum.draw / frames * 1e3;
    state.counters["swap_ms"] = sum.swap / frames * 1e3;
    state.counters["merges"] = rig->Merges();
}
BENCHMARK(BM_MergeChainFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
