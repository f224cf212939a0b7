#pragma once

#include <glm/glm.hpp>

#include "platform/base/Rect.h"
#include "platform/scene/Component.h"
#include "platform/ui/Canvas.h"

namespace pz {

class SceneObject;

// The rectangle of an interface element, laid out against its parent's
// rectangle the usual way, in reference units with y up:
//   the anchors are fractions of the parent's rectangle (0,0 bottom left,
//   1,1 top right); equal anchors pin a point, different ones stretch;
//   size = (anchorMax - anchorMin) * parent size + sizeDelta;
//   the pivot (fractions of our own rectangle) sits at the point between the
//   anchors picked by the pivot, moved by anchoredPosition.
// The object's Transform adds its local scale (x, y) and z rotation around
// the pivot; both carry over to the children. Transform positions are not
// used. A parent without a RectTransform passes its own rectangle on; the
// canvas object's rectangle is the whole canvas, whatever its RectTransform says.
class RectTransform : public Component {
    PZ_COMPONENT(RectTransform)

  public:
    // Where a rectangle lies: `rect` in the element's own coordinates and the
    // affine map from those to canvas coordinates (reference units, y up).
    struct Placement {
        glm::mat3 toCanvas{1.0f};
        Rect rect;

        glm::vec2 Scale() const;  // accumulated scale along the element's axes
        float Rotation() const;   // radians, counter-clockwise on screen
        // The rectangle in window pixels as drawn before it is turned by
        // Rotation() around its centre.
        Rect ScreenRect(const Canvas::Space& space) const;
        // Exact for turned rectangles; never true for one scaled to nothing.
        bool ContainsWindowPoint(const Canvas::Space& space, const glm::vec2& windowPoint) const;
    };

    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};

    glm::vec2 GetAnchoredPosition() const { return anchoredPosition; }
    void SetAnchoredPosition(const glm::vec2& position) { anchoredPosition = position; }
    void SetAnchors(const glm::vec2& min, const glm::vec2& max);
    // Fills the parent's rectangle exactly.
    void Stretch();

    // Our placement, given the parent's.
    Placement PlaceIn(const Placement& parent) const;
    // Walks up to the canvas for the full placement and the canvas mapping.
    Placement ComputePlacement(Canvas::Space& space) const;
    // Size of our rectangle in reference units, before scaling.
    glm::vec2 RectSize() const;

    // Window pixels, origin top left, after the canvas scale, the hierarchy's
    // scales and the turns' effect on where the centre lands; the rectangle
    // itself is turned by ScreenRotation() around its centre when drawn.
    Rect ScreenRect() const;
    float ScreenRotation() const;
    bool ContainsScreenPoint(const glm::vec2& windowPixels) const;
    // Where the pivot is, and moving it there (sets anchoredPosition): used to
    // put an element over a point of the world projected to the window.
    glm::vec2 GetScreenPosition() const;
    void SetScreenPosition(const glm::vec2& windowPixels);

    // The placement of any object of an interface tree (see the class comment).
    static Placement PlacementOf(const SceneObject& object, Canvas::Space& space);
    // The whole canvas, the rectangle its children are laid out in.
    static Placement CanvasPlacement(const Canvas::Space& space);

  private:
    glm::vec2 PivotReference(const Rect& parent) const;
    Placement ParentPlacement(Canvas::Space& space) const;
};

}  // namespace pz
