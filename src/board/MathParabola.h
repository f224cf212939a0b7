#pragma once

#include <glm/glm.hpp>

namespace pz {

// The arc along which merging buildings fly together.
class MathParabola {
  public:
    MathParabola() = delete;

    // A point of the arc from `start` to `end` that rises `height` above the
    // straight line at its middle. The straight part is clamped to [0, 1];
    // the arc term is not, so t beyond 1 keeps falling below the end.
    static glm::vec3 Parabola(const glm::vec3& start, const glm::vec3& end, float height, float t);
};

}  // namespace pz
