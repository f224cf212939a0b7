// The yardstick the renderer's figures are held against: the game's own
// triangles drawn in the plainest way the renderer has, and an empty frame,
// in a real window at 1280 x 720 and 1920 x 1080.
//
// BM_FloorFrame takes the in-game world of bench_render (the saved board of
// FullGame settled, the island standing), joins every mesh of that frame,
// placed where the frame puts it, into one mesh, and draws it as one draw:
// the one directional light with the ambient term, no shadows, no fog, no
// vignette, no sprites, particles or interface, a renderer without
// multisampling. The camera is nudged by a hair every frame, one way and
// back, so the world is drawn anew each time as in a moving game frame, not
// put back from the kept one. BM_EmptyFrame is a frame without anything
// (the window cleared, then swapped) in the same window. Each frame is
// timed from the renderer's call to the swap's return: the software
// renderer of Xvfb finishes its work inside the swap.
//
// Needs a display at least 1920 x 1080:
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench_floor --benchmark_min_time=2

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "BenchWindow.h"
#include "FullGame.h"
#include "app/GameFacts.h"
#include "content/MeshMerger.h"
#include "platform/base/Console.h"
#include "platform/render/Font.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/Window.h"

namespace {

using namespace pz;
using Clock = std::chrono::steady_clock;

// The full-size world without multisampling, smoothing or soft shadows.
RenderQuality Plain() {
    RenderQuality quality;
    quality.msaaSamples = 0;
    quality.smoothPass = false;
    quality.worldScale = 1.0f;
    quality.shadowTaps = 1;
    return quality;
}

// A window of the case's size with the floor's frame and an empty one.
class FloorRig {
  public:
    FloorRig(int width, int height)
        : stand_("Plazora floor benchmark", width, height),
          renderer_(stand_.font, stand_.console),
          empty_(stand_) {
        renderer_.UseRenderQuality(Plain());
        empty_.Renderer().UseRenderQuality(Plain());
        const glm::ivec2 size = stand_.window.DrawableSize();
        if (size.x != width || size.y != height) {
            throw std::runtime_error("the window is " + std::to_string(size.x) + " x " +
                                     std::to_string(size.y) +
                                     ", not the size asked for: " + "the display is too small");
        }
        bench::FullGame game;
        game.GetEngine().SetViewport(size.x, size.y);
        game.ContinueAndSettle();
        floor_ = PlainWorld(SceneRenderer::Build(game.GetEngine().Context()));
    }

    double FloorFrame() {
        nudge_ = -nudge_;
        RenderFrame frame = floor_;
        frame.view = glm::translate(floor_.view, glm::vec3(nudge_, 0.0f, 0.0f));
        const Clock::time_point begin = Clock::now();
        renderer_.Draw(frame);
        stand_.window.SwapBuffers();
        return bench::SecondsSince(begin);
    }

    double EmptyFrame() { return empty_.Draw(); }

    std::size_t Triangles() const { return triangles_; }
    std::string Description() const { return renderer_.Description(); }
    bool Multisampled() { return renderer_.MsaaSamples() > 0; }

  private:
    // The game frame's view and light, its meshes joined into one, and
    // nothing else.
    RenderFrame PlainWorld(const RenderFrame& game) {
        MeshMerger merger;
        for (const MeshDraw& draw : game.meshes) {
            if (draw.mesh) {
                merger.Add(draw.mesh, draw.model);
            }
        }
        triangles_ = merger.TriangleCount();
        RenderFrame plain;
        plain.width = game.width;
        plain.height = game.height;
        plain.view = game.view;
        plain.projection = game.projection;
        plain.cameraPosition = game.cameraPosition;
        plain.lightDirection = game.lightDirection;
        plain.lightColor = game.lightColor;
        plain.ambientColor = game.ambientColor;
        plain.clearColor = game.clearColor;
        plain.fogEnabled = false;
        plain.vignetteIntensity = 0.0f;
        plain.shadowsEnabled = false;
        MeshDraw one;
        one.mesh = merger.Build();
        one.castsShadow = false;
        plain.meshes.push_back(std::move(one));
        return plain;
    }

    bench::GlStand stand_;
    GlRenderer renderer_;
    bench::EmptyFrame empty_;
    RenderFrame floor_;
    float nudge_ = 1e-4f;
    std::size_t triangles_ = 0;
};

std::unique_ptr<FloorRig> OpenRig(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no DISPLAY: run under xvfb-run -a -s \"-screen 0 1920x1080x24\"");
        return nullptr;
    }
    try {
        return std::make_unique<FloorRig>(static_cast<int>(state.range(0)),
                                          static_cast<int>(state.range(1)));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

void BM_FloorFrame(benchmark::State& state) {
    std::unique_ptr<FloorRig> rig = OpenRig(state);
    if (!rig) {
        return;
    }
    rig->FloorFrame();  // uploads the mesh once
    rig->EmptyFrame();
    for (auto _ : state) {
        state.SetIterationTime(rig->FloorFrame());
    }
    state.counters["triangles"] = static_cast<double>(rig->Triangles());
    state.counters["multisampled"] = rig->Multisampled() ? 1.0 : 0.0;
    state.SetLabel(rig->Description());
}
BENCHMARK(BM_FloorFrame)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_EmptyFrame(benchmark::State& state) {
    std::unique_ptr<FloorRig> rig = OpenRig(state);
    if (!rig) {
        return;
    }
    rig->EmptyFrame();
    for (auto _ : state) {
        state.SetIterationTime(rig->EmptyFrame());
    }
    state.SetLabel(rig->Description());
}
BENCHMARK(BM_EmptyFrame)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
