#pragma once

#include <sstream>

#include "platform/base/Console.h"
#include "platform/runtime/Engine.h"

namespace pz::test {

// A headless engine with a fixed frame time and a captured console.
struct TestEngine {
    static constexpr double kFrameTime = 1.0 / 60.0;

    std::ostringstream out;
    std::ostringstream err;
    Console console{out, err};
    Engine engine;

    explicit TestEngine(EngineOptions options = DefaultOptions()) : engine(console, options) {
        console.StartCapture();
    }

    static EngineOptions DefaultOptions() {
        EngineOptions options;
        options.assetsDir = PLAZORA_SOURCE_ASSETS;
        options.seed = 1234;
        return options;
    }

    void Frames(int count, double frameTime = kFrameTime) {
        for (int i = 0; i < count; ++i) {
            engine.RunFrame(frameTime);
        }
    }
    // Runs frames until `seconds` of game time have passed.
    void Seconds(double seconds, double frameTime = kFrameTime) {
        const double end = engine.Time() + seconds - 1e-9;
        while (engine.Time() < end) {
            engine.RunFrame(frameTime);
        }
    }
    Scene& GetScene() { return engine.GetScene(); }
};

}  // namespace pz::test
