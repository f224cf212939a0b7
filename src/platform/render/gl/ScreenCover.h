#pragma once

#include <vector>

#include <glm/vec2.hpp>

namespace pz {

// A rectangle of whole pixels on screen: `min` inclusive, `max` exclusive.
struct PixelRect {
    glm::ivec2 min{0};
    glm::ivec2 max{0};

    bool Empty() const { return max.x <= min.x || max.y <= min.y; }
    bool Contains(glm::ivec2 pixel) const {
        return pixel.x >= min.x && pixel.x < max.x && pixel.y >= min.y && pixel.y < max.y;
    }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The smallest pixel rectangle holding every point of the box from `from`
// to `to` (in either order), grown by `margin` pixels on each side.
PixelRect PixelBounds(glm::vec2 from, glm::vec2 to, int margin);

// Rectangles that do not overlap and together cover exactly the pixels of
// `rects` inside the screen of `size`: what is blended once per pixel
// through them is blended once wherever any of `rects` lies.
std::vector<PixelRect> DisjointCover(const std::vector<PixelRect>& rects, glm::ivec2 size);

}  // namespace pz
