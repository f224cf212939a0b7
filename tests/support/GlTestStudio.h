#pragma once

#include <memory>
#include <string>

#include "platform/base/Console.h"
#include "platform/render/Font.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/Window.h"
#include "support/XvfbSession.h"

namespace pz::test {

// What the tests that draw need: a window of a fixed size on the shared test
// display, without vsync so a swap never waits, the game's font and a
// GlRenderer, all writing to a console that captures what they say. Made once
// per suite: opening a window and building the shaders is the slow part.
class GlTestStudio {
  public:
    // Throws std::runtime_error saying what is missing (the display, GL, a shader).
    GlTestStudio(int width, int height);

    // The studio, or nullptr with `error` saying why there is none.
    static std::unique_ptr<GlTestStudio> Open(int width, int height, std::string& error);

    // Draws `frame` and reads it back before the swap.
    Image Render(const RenderFrame& frame);

    XvfbSession& GetDisplay() { return display_; }
    Console& GetConsole() { return console_; }
    Font& GetFont() { return font_; }
    GlRenderer& GetRenderer() { return renderer_; }

  private:
    XvfbSession& display_;
    Console console_;
    Font font_;
    Window window_;
    GlRenderer renderer_;
};

}  // namespace pz::test
