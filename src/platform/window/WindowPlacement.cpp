/*
 * Works out window sizes and checks positions from rectangles alone, in whole screen coordinates.
 * FirstSize picks a size by share and aspect, then hands it to Fit, which applies the limits.
 * Reachable stands apart and measures how much of a window each display shows.
 */
#include "platform/window/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace pz {

namespace {

bool Empty(const glm::ivec2& size) {
    return size.x <= 0 || size.y <= 0;
}

}  // namespace

glm::ivec2 WindowPlacement::FirstSize(const ScreenRect& usable, glm::ivec2 screen,
                                      glm::ivec2 minimum) {
    if (Empty(usable.size) || Empty(screen)) {
        return minimum;
    }
    const float aspect = static_cast<float>(screen.x) / static_cast<float>(screen.y);
    float width = kFirstShare * static_cast<float>(usable.size.x);
    float height = width / aspect;
    // A usable area less tall than the screen's shape (a panel along the
    // bottom, a screen in portrait) bounds the height instead.
    if (const float tallest = kFirstShare * static_cast<float>(usable.size.y); height > tallest) {
        // On a 1920x1080 screen with 1920x1040 usable, a width of 1344 gives a height of 756, over
        // the 728 allowed, so the size becomes 1294 by 728.
        height = tallest;
        width = height * aspect;
    }
    const glm::ivec2 size{static_cast<int>(std::lround(width)),
                          static_cast<int>(std::lround(height))};
    return Fit(glm::max(size, minimum), usable, minimum);
}

glm::ivec2 WindowPlacement::Fit(glm::ivec2 wanted, const ScreenRect& usable, glm::ivec2 minimum) {
    // The minimum comes before the area's cap, so the area wins where they conflict: 800x500 on a
    // 640x480 area gives 640x480.
    const glm::ivec2 size = glm::max(wanted, minimum);
    if (Empty(usable.size)) {
        return size;
    }
    return glm::min(size, usable.size);
}

bool WindowPlacement::Reachable(const ScreenRect& window, const std::vector<ScreenRect>& screens) {
    const glm::ivec2 needed = glm::min(window.size, kReachable);
    return std::any_of(screens.begin(), screens.end(), [&](const ScreenRect& screen) {
        const glm::ivec2 low = glm::max(window.position, screen.position);
        const glm::ivec2 high =
            glm::min(window.position + window.size, screen.position + screen.size);
        // Negative on an axis where the two lie apart.
        const glm::ivec2 overlap = high - low;
        return !Empty(screen.size) && overlap.x >= needed.x && overlap.y >= needed.y;
    });
}

}  // namespace pz
