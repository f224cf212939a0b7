// What the engine core costs per frame on the game's hot paths: raising an
// event to the handful of listeners a busy event has in play (five), and the
// scheduler resuming a crowd of processes that each wait one frame, as the
// animations of a full board do. The frame variants put the resumption into
// a whole headless engine frame, next to the same frame with no processes.
//
// Run with e.g. `bench_core --benchmark_min_time=1`.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

#include "core/Entity.h"
#include "core/GameEvent.h"
#include "core/Logger.h"
#include "platform/base/Console.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace {

constexpr double kFrameTime = 1.0 / 60.0;

// A headless engine with a quiet console, set up as the tests set theirs.
struct HeadlessEngine {
    std::ostringstream out;
    std::ostringstream err;
    pz::Console console{out, err};
    pz::Engine engine{console, Options()};

    static pz::EngineOptions Options() {
        pz::EngineOptions options;
        options.assetsDir = PLAZORA_SOURCE_ASSETS;
        options.seed = 1234;
        return options;
    }
};

// Counts its calls; the handler is private, as the game's are.
class Listener : public pz::Entity {
    PZ_ENTITY(Listener)

  public:
    std::int64_t* calls = nullptr;

  protected:
    const pz::HandlerTable& Handlers() const override {
        static const pz::HandlerTable table = pz::HandlerTable::Of<Listener>({
            {"OnScoreChanged", &Listener::OnScoreChanged},
        });
        return table;
    }

  private:
    void OnScoreChanged() { ++*calls; }
};

void BM_RaiseEventToFiveListeners(benchmark::State& state) {
    // Binding logs at FINEST; keep those lines out of the output.
    const pz::LogLevel previousLevel = pz::Logger::GetLogLevel();
    pz::Logger::SetLogLevel(pz::LogLevel::ERROR);
    HeadlessEngine headless;
    pz::GameEvent event("OnScoreChanged");
    std::int64_t calls = 0;
    for (int i = 0; i < 5; ++i) {
        pz::SceneObject& object = headless.engine.GetScene().CreateObject("Listener");
        Listener& listener = object.AddComponent<Listener>();
        listener.calls = &calls;
        listener.listeningEvents = {&event};
        listener.Init();
    }
    if (event.Listeners().size() != 5) {
        state.SkipWithError("the listeners did not register");
    }
    for (auto _ : state) {
        event.Raise();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(calls);
    state.counters["calls_per_raise"] =
        static_cast<double>(calls) / static_cast<double>(state.iterations());
    pz::Logger::SetLogLevel(previousLevel);
}
BENCHMARK(BM_RaiseEventToFiveListeners);

// Owns the processes: each one counts a step and waits for the next frame.
class Ticker : public pz::Component {
    PZ_COMPONENT(Ticker)

  public:
    std::int64_t steps = 0;

    pz::Process EveryFrame() {
        for (;;) {
            ++steps;
            co_await pz::NextFrame{};
        }
    }
};

Ticker& StartTickers(pz::Engine& engine, int count) {
    pz::SceneObject& object = engine.GetScene().CreateObject("Tickers");
    Ticker& ticker = object.AddComponent<Ticker>();
    for (int i = 0; i < count; ++i) {
        ticker.StartProcess(ticker.EveryFrame());
    }
    return ticker;
}

// The scheduler's own pass, driven by hand: advance the clock one frame and
// resume everything that is due.
void BM_ResumeProcessesWaitingOneFrame(benchmark::State& state) {
    HeadlessEngine headless;
    const int count = static_cast<int>(state.range(0));
    Ticker& ticker = StartTickers(headless.engine, count);
    pz::Scheduler& scheduler = headless.engine.GetScheduler();
    std::uint64_t frame = scheduler.Frame();
    double time = scheduler.Time();
    ticker.steps = 0;
    for (auto _ : state) {
        ++frame;
        time += kFrameTime;
        scheduler.SetClock(frame, time);
        scheduler.ResumeDue();
    }
    if (ticker.steps != static_cast<std::int64_t>(state.iterations()) * count) {
        state.SkipWithError("not every process was resumed once per frame");
    }
    state.SetItemsProcessed(ticker.steps);
    state.counters["processes"] = static_cast<double>(scheduler.Count());
}
BENCHMARK(BM_ResumeProcessesWaitingOneFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole headless frame (physics step, hooks, updates, processes, end of
// frame) with that many processes; 0 gives the frame's own cost.
void BM_EngineFrameWithProcesses(benchmark::State& state) {
    HeadlessEngine headless;
    const int count = static_cast<int>(state.range(0));
    Ticker& ticker = StartTickers(headless.engine, count);
    headless.engine.RunFrame(kFrameTime);  // Start hooks out of the way
    ticker.steps = 0;
    for (auto _ : state) {
        headless.engine.RunFrame(kFrameTime);
    }
    if (ticker.steps != static_cast<std::int64_t>(state.iterations()) * count) {
        state.SkipWithError("not every process was resumed once per frame");
    }
    state.SetItemsProcessed(ticker.steps);
}
BENCHMARK(BM_EngineFrameWithProcesses)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
