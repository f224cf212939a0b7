/*
 * Computes a point of a flight arc by adding a parabola's height to a straight line.
 */
#include "board/MathParabola.h"

#include <algorithm>

namespace pz {

glm::vec3 MathParabola::Parabola(const glm::vec3& start, const glm::vec3& end, float height,
                                 float t) {
    const float c = std::clamp(t, 0.0f, 1.0f);
    // Zero at u = 0 and u = 1, highest halfway: height 2 at u = 0.5 gives -2 + 4 = 2.
    const auto curve = [height](float u) { return -4.0f * height * u * u + 4.0f * height * u; };
    const glm::vec3 line = start + (end - start) * c;
    return {line.x, curve(t) + line.y, line.z};
}

}  // namespace pz
