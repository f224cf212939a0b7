#pragma once

#include <epoxy/gl.h>

#include "platform/render/gl/GlObjects.h"

namespace pz {

class Console;

// The depth of the scene as the directional light sees it, read with
// comparison: outside the map nothing casts.
class GlShadowMap {
  public:
    static constexpr int kTexels = 1024;  // a side

    // Without a complete framebuffer (warned about) the map is not usable
    // and the frames go without shadows.
    explicit GlShadowMap(Console& console);

    bool Usable() const { return framebuffer_.Id() != 0; }
    GLuint Framebuffer() const { return framebuffer_.Id(); }
    GLuint Texture() const { return texture_.Id(); }

  private:
    GlTexture texture_;
    GlFramebuffer framebuffer_;
};

}  // namespace pz
