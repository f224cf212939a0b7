#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/base/Console.h"
#include "platform/render/Font.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/Window.h"

namespace pz {

// What the picture tools draw with: a window (so a GL context) on the
// current display, the game's font and its renderer. Also the steps the
// tools share around it: framing boxes with an orthographic camera, and
// pictures with a transparent background, which the renderer cannot draw
// directly since it always clears to an opaque colour.
class RenderStudio {
  public:
    // A box the camera must keep in view; empty until something widens it.
    struct Box {
        glm::vec3 min{std::numeric_limits<float>::max()};
        glm::vec3 max{std::numeric_limits<float>::lowest()};
    };

    // Colour in linear light premultiplied by its coverage, so that
    // averaging pixels neither darkens edges nor bleeds the background in.
    struct Matted {
        int width = 0;
        int height = 0;
        std::vector<glm::vec4> premultiplied;
    };

    // The window must hold the largest picture to be rendered. Throws
    // std::runtime_error when there is no display or GL.
    RenderStudio(const std::string& title, int width, int height);

    Image Render(RenderFrame frame, const glm::vec4& background);

    // Drawing the frame on black and on white tells how much of the
    // background shows through each pixel: one minus its coverage. Coverage
    // up to `minCoverage` counts as none.
    Matted RenderMatted(RenderFrame frame, float minCoverage);

    // Looks at `target` from `direction` with an orthographic camera that
    // fits every box into the frame, centred, leaving `margin` of the frame's
    // height free at each side.
    static void FitOrthographic(RenderFrame& frame, const glm::vec3& target,
                                const glm::vec3& direction, std::span<const Box> boxes,
                                float margin);

    // One matted pixel back to gamma-encoded straight alpha in `rgba`;
    // coverage below `minAlpha` becomes fully transparent.
    static void StoreStraight(const glm::vec4& premultiplied, float minAlpha, std::uint8_t* rgba);

  private:
    Console console_;
    Font font_;
    Window window_;
    GlRenderer renderer_;
};

}  // namespace pz
