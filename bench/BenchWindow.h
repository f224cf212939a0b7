#pragma once

// What the window benchmarks share: a window whose swap never waits for a
// display refresh with what a renderer in it needs, the empty frame the
// others are read against, and the wall-clock seconds of one timed step.

#include <chrono>
#include <sstream>
#include <string>
#include <utility>

#include <glm/vec2.hpp>

#include "app/GameFacts.h"
#include "platform/base/Console.h"
#include "platform/render/Font.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/gl/GlRenderer.h"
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

// The unpaced window, a console that keeps its lines to itself, and the
// game's fonts.
struct GlStand {
    GlStand(std::string title, int width, int height)
        : window(UnpacedWindow(std::move(title), width, height)),
          font(console, GameFacts::Fonts()) {}

    std::ostringstream out;
    std::ostringstream err;
    Console console{out, err};
    Window window;
    Font font;
};

// The window cleared and swapped by a renderer of its own, nothing drawn.
class EmptyFrame {
  public:
    explicit EmptyFrame(GlStand& stand) : stand_(stand), renderer_(stand.font, stand.console) {
        const glm::ivec2 size = stand.window.DrawableSize();
        frame_.width = size.x;
        frame_.height = size.y;
    }

    GlRenderer& Renderer() { return renderer_; }
    double Draw() {
        const auto begin = std::chrono::steady_clock::now();
        renderer_.Draw(frame_);
        stand_.window.SwapBuffers();
        return SecondsSince(begin);
    }

  private:
    GlStand& stand_;
    GlRenderer renderer_;
    RenderFrame frame_;
};

}  // namespace pz::bench
