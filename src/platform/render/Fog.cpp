#include "platform/render/Fog.h"

#include <algorithm>

namespace pz {

void Fog::ApplyTo(RenderFrame& frame) const {
    frame.fogEnabled = true;
    frame.fogColor = color;
    frame.fogStart = std::max(start, 0.0f);
    // The renderer divides by the fog's depth: keep it above zero.
    frame.fogEnd = std::max(end, frame.fogStart + 1e-3f);
}

}  // namespace pz
