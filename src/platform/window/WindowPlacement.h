#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace pz {

// A rectangle of whole screen coordinates: a display's bounds or a window's.
struct ScreenRect {
    glm::ivec2 position{0};  // top left
    glm::ivec2 size{0};
};

// Where a window goes and how large it is, decided from the displays alone
// (no window system calls here, so every case can be tried in a test).
class WindowPlacement {
  public:
    // The share of the usable area a first window (nothing remembered)
    // takes, in width and height.
    static constexpr float kFirstShare = 0.7f;
    // How much of a window must lie on a display for the player to reach it
    // and drag it back: this much of its width and height, or all of it
    // when the window is smaller.
    static constexpr glm::ivec2 kReachable{100, 40};

    // The first window: about 70 % of the usable area at the screen's aspect,
    // never under `minimum` and never over the usable area (a screen smaller
    // than the minimum gets all of it). An empty usable area or screen gives
    // `minimum`.
    static glm::ivec2 FirstSize(const ScreenRect& usable, glm::ivec2 screen, glm::ivec2 minimum);
    // `wanted` made to fit the usable area, never under `minimum` where the
    // area allows it; an empty area leaves it as it is.
    static glm::ivec2 Fit(glm::ivec2 wanted, const ScreenRect& usable, glm::ivec2 minimum);
    // Whether enough of `window` lies on one of `screens` (see kReachable).
    static bool Reachable(const ScreenRect& window, const std::vector<ScreenRect>& screens);
};

}  // namespace pz
