#pragma once

#include <optional>
#include <string>

#include "platform/render/RenderTypes.h"

namespace pz {

// How far one picture is from another of the same size: the mean absolute
// difference of each colour channel (0 to 255) and the structural
// similarity (SSIM, 1 for the same picture) of their luma over 8 x 8
// windows, the usual constants for 8-bit pictures.
struct ImageComparison {
    double meanAbsolute[3] = {0.0, 0.0, 0.0};  // red, green, blue
    double ssim = 1.0;

    double WorstMeanAbsolute() const;
};

// Nothing, with `error` saying why, for pictures of different sizes or none.
std::optional<ImageComparison> CompareImages(const Image& a, const Image& b, std::string* error);

}  // namespace pz
