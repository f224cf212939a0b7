#pragma once

// What the window benchmarks share: a window whose swap never waits for a
// display refresh, and the wall-clock seconds of one timed step.

#include <chrono>
#include <string>

#include "platform/window/Window.h"

namespace pz::bench {

inline WindowOptions UnpacedWindow(std::string title, int width, int height) {
    WindowOptions options;
    options.title = std::move(title);
    options.width = width;
    options.height = height;
    options.vsync = false;  // the swap must not wait for a display refresh
    return options;
}

inline double SecondsSince(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

}  // namespace pz::bench
