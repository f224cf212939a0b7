/*
 * Writes the vignette settings into the frame; an intensity that is NaN or infinite becomes 0.
 */
#include "platform/render/PostProcessVolume.h"

#include <algorithm>
#include <cmath>

namespace pz {

void PostProcessVolume::ApplyTo(RenderFrame& frame) const {
    frame.vignetteIntensity =
        std::isfinite(vignetteIntensity) ? std::clamp(vignetteIntensity, 0.0f, 1.0f) : 0.0f;
    frame.vignetteColor = vignetteColor;
}

}  // namespace pz
