#pragma once

#include "platform/render/RenderTypes.h"

namespace pz {

// Draws whole frames. Headless runs simply have none.
class Renderer {
  public:
    virtual ~Renderer() = default;

    virtual void Draw(const RenderFrame& frame) = 0;
    // The picture of the last Draw(), top row first. Call it before the
    // buffers are swapped: afterwards the back buffer is undefined.
    virtual Image ReadPixels() = 0;
};

}  // namespace pz
