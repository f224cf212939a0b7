// What the island around the board costs: cloning the environment template
// (a level load), a headless frame while it rises (a process per block and
// the camera shakes they start), and a frame once it stands still, against
// the same frame without it; and synthesising the island's looping
// ambience, which start-up does on the sound bank's thread.
//
// Run with e.g. `bench_effects --benchmark_min_time=1`.

#include <benchmark/benchmark.h>

#include <sstream>

#include "content/EffectTemplates.h"
#include "content/GameEvents.h"
#include "content/SoundBank.h"
#include "core/Entity.h"
#include "core/Logger.h"
#include "effects/Environment.h"
#include "effects/IsometricCamera.h"
#include "platform/base/Console.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace {

constexpr double kFrameTime = 1.0 / 60.0;

class Host : public pz::Entity {
    PZ_ENTITY(Host)
};

// A headless engine with the effect templates, a camera rig and a host.
struct EffectsEngine {
    std::ostringstream out;
    std::ostringstream err;
    pz::Console console{out, err};
    pz::Engine engine{console, Options()};
    Host* host = nullptr;

    EffectsEngine() {
        pz::Logger::SetConsole(&console);
        pz::Logger::SetLogLevel(pz::LogLevel::ERROR);
        pz::GameEvents::Register(engine.GetAssets());
        pz::EffectTemplates::Register(engine);
        host = &engine.GetScene().CreateObject("Game").AddComponent<Host>();
        host->InstantiateEntity<pz::IsometricCamera>();
    }
    ~EffectsEngine() { pz::Logger::SetConsole(nullptr); }

    static pz::EngineOptions Options() {
        pz::EngineOptions options;
        options.assetsDir = PLAZORA_SOURCE_ASSETS;
        options.seed = 1234;
        return options;
    }
};

void BM_InstantiateEnvironment(benchmark::State& state) {
    EffectsEngine e;
    for (auto _ : state) {
        pz::Environment* environment = e.host->InstantiateEntity<pz::Environment>();
        benchmark::DoNotOptimize(environment);
        state.PauseTiming();
        e.engine.GetScene().Destroy(environment->GetSceneObject());
        e.engine.RunFrame(kFrameTime);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateEnvironment)->Unit(benchmark::kMillisecond);

// Arg 0: no island; 1: the island standing; 2: the island in mid-rise.
void BM_FrameWithIsland(benchmark::State& state) {
    EffectsEngine e;
    pz::Environment* environment = nullptr;
    if (state.range(0) > 0) {
        environment = e.host->InstantiateEntity<pz::Environment>();
        environment->Show();
        const int settle = state.range(0) == 1 ? 240 : 30;
        for (int i = 0; i < settle; ++i) {
            e.engine.RunFrame(kFrameTime);
        }
    }
    double riseStart = 0.0;
    for (auto _ : state) {
        e.engine.RunFrame(kFrameTime);
        if (state.range(0) == 2 && e.engine.Time() - riseStart > 1.5) {
            // Start the rise over, so every frame measures blocks on the move.
            state.PauseTiming();
            e.engine.GetScene().Destroy(environment->GetSceneObject());
            e.engine.RunFrame(kFrameTime);
            environment = e.host->InstantiateEntity<pz::Environment>();
            environment->Show();
            riseStart = e.engine.Time();
            for (int i = 0; i < 30; ++i) {
                e.engine.RunFrame(kFrameTime);
            }
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_FrameWithIsland)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One bank per round: the clip is made on its first request only.
void BM_SynthesiseAmbience(benchmark::State& state) {
    std::ostringstream out;
    std::ostringstream err;
    pz::Console console{out, err};
    for (auto _ : state) {
        pz::SoundBank bank(console);
        benchmark::DoNotOptimize(bank.Get("ambience"));
    }
}
BENCHMARK(BM_SynthesiseAmbience)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
