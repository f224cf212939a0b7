#pragma once

#include <epoxy/gl.h>
#include <glm/vec2.hpp>

#include "platform/render/gl/GlObjects.h"

namespace pz {

class Console;

// Where a frame's world is drawn: straight into the window when it is
// multisampled itself (or no samples are wanted), else into a multisampled
// framebuffer that is resolved into the window, so that displays without
// multisampled windows (Xvfb among them) still get smooth edges.
class GlOffscreenTarget {
  public:
    // Asks the window how it samples; `samples` of 0 or 1 mean none.
    GlOffscreenTarget(Console& console, int samples);

    struct Target {
        GLuint framebuffer = 0;  // 0: the window
        bool remade = false;     // the offscreen buffers were made anew (a new size)
    };
    // The framebuffer for a frame of `size`. Falls back to the window for
    // good, with a warning, when the multisampled buffers are incomplete.
    Target Prepare(glm::ivec2 size);
    // Resolves what was drawn into `framebuffer` into the window (nothing
    // to do for the window itself).
    static void Present(GLuint framebuffer, glm::ivec2 size);

    // Samples per pixel of the offscreen buffers, 0 when the window is drawn into.
    int Samples() const { return samples_; }

  private:
    Console& console_;
    int samples_ = 0;
    GlFramebuffer framebuffer_;
    GlRenderbuffer color_;
    GlRenderbuffer depth_;
    glm::ivec2 size_{0};
};

}  // namespace pz
