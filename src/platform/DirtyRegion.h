#pragma once

#include <array>
#include <vector>

#include <glm/glm.hpp>

namespace pz {

// Pixel rectangle, origin at the bottom left as OpenGL counts them.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The parts of a frame's picture that something moving was drawn over, as
// rectangles: what must be put back before the next frame draws on a kept
// picture. Each box is projected whole, padded by a pixel for the edge
// smoothing; a box reaching behind the camera dirties the whole picture.
class DirtyRegion {
  public:
    void Reset(int width, int height);
    void AddBox(const glm::mat4& toClip, const std::array<glm::vec3, 8>& corners);
    void AddAll();
    const std::vector<PixelRect>& Rects() const { return rects_; }

  private:
    int width_ = 0;
    int height_ = 0;
    bool all_ = false;
    std::vector<PixelRect> rects_;
};

}  // namespace pz
