#pragma once

#include <glm/glm.hpp>

#include "platform/scene/Component.h"

namespace pz {

// The root of a screen-space interface. Its children are laid out in
// reference units (a 1280x720 design by default) with y pointing up from the
// bottom left corner; the canvas maps them onto the drawable pixels with one
// uniform scale, the smaller of the two axis ratios, so the whole design stays
// visible at any aspect ratio and the spare room goes to the longer axis.
// Canvases draw in ascending sortOrder (scene order among equals).
class Canvas : public Component {
    PZ_COMPONENT(Canvas)

  public:
    // How canvas units become window pixels (top left origin, y down).
    struct Space {
        float scale = 1.0f;  // pixels per reference unit
        glm::vec2 viewport{1.0f};

        glm::vec2 Size() const { return viewport / scale; }  // the canvas in reference units
        glm::vec2 ToWindow(const glm::vec2& canvasPoint) const {
            return {canvasPoint.x * scale, viewport.y - canvasPoint.y * scale};
        }
        glm::vec2 ToCanvas(const glm::vec2& windowPoint) const {
            return {windowPoint.x / scale, (viewport.y - windowPoint.y) / scale};
        }
    };

    glm::vec2 referenceResolution{1280.0f, 720.0f};
    int sortOrder = 0;
    // The part of the design (reference units, centred) that a larger
    // interface must not push out of the window: a screen's panel, or the
    // whole design. Zero keeps nothing; the design's own fit always holds.
    glm::vec2 keepInView{0.0f};
    // The most pixels per reference unit a larger interface may reach, for
    // a display that must leave part of the window free (what lies under
    // it is the owner's to measure). Zero sets no bound; the design's own
    // fit always holds.
    float largestScale = 0.0f;

    // `interfaceScale` multiplies the fitted scale (the player's choice of a
    // larger or smaller interface), as far as `keepInView` and
    // `largestScale` let it.
    Space SpaceFor(const glm::vec2& viewport, float interfaceScale = 1.0f) const;
    // With the engine's current viewport and the UiSystem's interface scale.
    Space CurrentSpace() const;
    float ScaleFactor() const { return CurrentSpace().scale; }
    // An interface not under any canvas is drawn unscaled.
    static Space Unscaled(const glm::vec2& viewport);
};

}  // namespace pz
