/*
 * Collects the pixel rectangles covered by projected boxes. Reset sets the picture size and
 * empties the list, and must come before the boxes, since they are clipped to that size.
 * Rectangles may overlap; they are not merged. Once the whole picture is dirty, further additions
 * are ignored until the next Reset.
 */
#include "platform/DirtyRegion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pz {

namespace {

constexpr int kPadding = 2;  // pixels around a box: edge smoothing and rounding

}  // namespace

void DirtyRegion::Reset(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    all_ = false;
    rects_.clear();
}

void DirtyRegion::AddAll() {
    if (all_) {
        return;
    }
    all_ = true;
    // Replaces the rectangles gathered so far, as this one covers them.
    rects_.assign(1, PixelRect{0, 0, width_, height_});
}

void DirtyRegion::AddBox(const glm::mat4& toClip, const std::array<glm::vec3, 8>& corners) {
    if (all_) {
        return;
    }
    // The bounds start inverted, so the first corner sets both.
    glm::vec2 low{std::numeric_limits<float>::max()};
    glm::vec2 high{std::numeric_limits<float>::lowest()};
    for (const glm::vec3& corner : corners) {
        const glm::vec4 p = toClip * glm::vec4(corner, 1.0f);
        if (p.w <= 1e-6f) {
            AddAll();  // part of it behind the eye: its picture may be anywhere
            return;
        }
        const glm::vec2 ndc = glm::vec2(p) / p.w;
        low = glm::min(low, ndc);
        high = glm::max(high, ndc);
    }
    if (high.x < -1.0f || high.y < -1.0f || low.x > 1.0f || low.y > 1.0f) {
        return;  // off screen
    }
    const glm::vec2 size{static_cast<float>(width_), static_cast<float>(height_)};
    // Maps -1..1 to pixels: at width 100, x from -0.5 to 0.5 gives 25 to 75, and with padding 23
    // to 77.
    const glm::vec2 from = (glm::max(low, glm::vec2(-1.0f)) * 0.5f + 0.5f) * size;
    const glm::vec2 to = (glm::min(high, glm::vec2(1.0f)) * 0.5f + 0.5f) * size;
    const int x0 = std::max(static_cast<int>(std::floor(from.x)) - kPadding, 0);
    const int y0 = std::max(static_cast<int>(std::floor(from.y)) - kPadding, 0);
    const int x1 = std::min(static_cast<int>(std::ceil(to.x)) + kPadding, width_);
    const int y1 = std::min(static_cast<int>(std::ceil(to.y)) + kPadding, height_);
    if (x1 > x0 && y1 > y0) {
        rects_.push_back(PixelRect{x0, y0, x1 - x0, y1 - y0});
    }
}

}  // namespace pz
