#pragma once

#include <glm/glm.hpp>

namespace pz {

// An axis-aligned rectangle: `position` is the corner with the smallest
// coordinates (top left in window pixels, bottom left in canvas units).
struct Rect {
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 Min() const { return position; }
    glm::vec2 Max() const { return position + size; }
    glm::vec2 Center() const { return position + size * 0.5f; }
    // Edges included, so neighbouring buttons leave no gap between them.
    bool Contains(const glm::vec2& point) const {
        return point.x >= position.x && point.y >= position.y && point.x <= position.x + size.x &&
               point.y <= position.y + size.y;
    }
};

}  // namespace pz
