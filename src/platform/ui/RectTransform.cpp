/*
 * Computes where interface rectangles lie by climbing from an object to its canvas, or to the root
 * if there is none, and placing each level inside the one above on the way back. A Placement keeps
 * the plain rectangle apart from the matrix that gathers the scales and turns, and Canvas::Space
 * takes the result on to window pixels. The queries share PlacementOf and store nothing, so a
 * changed anchor or parent counts from the next call, at the cost of a climb each time.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/scene/SceneContext.h"
#include "platform/scene/SceneObject.h"

namespace pz {

namespace {

// glm matrices are indexed by column, so m[2] is the offset column.
glm::mat3 Translation(const glm::vec2& offset) {
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(offset, 1.0f);
    return m;
}

// The columns are where the x and y axes end up: scaled first, then turned.
glm::mat3 RotationScale(float radians, const glm::vec2& scale) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(c * scale.x, s * scale.x, 0.0f);
    m[1] = glm::vec3(-s * scale.y, c * scale.y, 0.0f);
    return m;
}

// The turn of a rotation about z, read off where it takes the x axis.
float ZAngle(const glm::quat& rotation) {
    const glm::vec3 x = rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    return std::atan2(x.y, x.x);
}

// The third component of 1 is what lets the matrix's offset take effect.
glm::vec2 Apply(const glm::mat3& m, const glm::vec2& p) {
    return glm::vec2(m * glm::vec3(p, 1.0f));
}

glm::vec2 ContextViewport(const SceneContext& context) {
    return {static_cast<float>(context.ViewportWidth()),
            static_cast<float>(context.ViewportHeight())};
}

// The determinant is the product of the scales along the way, so it reaches 0 as soon as one axis
// is scaled to nothing, and the matrix then has no inverse.
constexpr float kDegenerate = 1e-12f;

}  // namespace

glm::vec2 RectTransform::Placement::Scale() const {
    // Column lengths carry no sign, so a mirrored axis reports a positive scale.
    return {glm::length(glm::vec2(toCanvas[0])), glm::length(glm::vec2(toCanvas[1]))};
}

float RectTransform::Placement::Rotation() const {
    return std::atan2(toCanvas[0][1], toCanvas[0][0]);
}

// The centre goes through the full map because turning about it leaves it in place; the size is
// only scaled. A 100 by 50 rectangle at scale 2 on a canvas scale of 1.5 becomes 300 by 150.
Rect RectTransform::Placement::ScreenRect(const Canvas::Space& space) const {
    const glm::vec2 center = space.ToWindow(Apply(toCanvas, rect.Center()));
    const glm::vec2 size = rect.size * Scale() * space.scale;
    return Rect{center - size * 0.5f, size};
}

bool RectTransform::Placement::ContainsWindowPoint(const Canvas::Space& space,
                                                   const glm::vec2& windowPoint) const {
    if (std::abs(glm::determinant(toCanvas)) < kDegenerate) {
        return false;
    }
    // The point is taken back into the element's own coordinates, where the rectangle is upright
    // and a plain containment test is exact.
    const glm::vec2 local = Apply(glm::inverse(toCanvas), space.ToCanvas(windowPoint));
    return rect.Contains(local);
}

void RectTransform::SetAnchors(const glm::vec2& min, const glm::vec2& max) {
    anchorMin = min;
    anchorMax = max;
}

void RectTransform::Stretch() {
    SetAnchors(glm::vec2(0.0f), glm::vec2(1.0f));
    sizeDelta = glm::vec2(0.0f);
    anchoredPosition = glm::vec2(0.0f);
}

// The point between the anchors from which anchoredPosition is measured. With equal anchors the
// pivot has no influence here.
glm::vec2 RectTransform::PivotReference(const Rect& parent) const {
    const glm::vec2 min = parent.position + anchorMin * parent.size;
    const glm::vec2 max = parent.position + anchorMax * parent.size;
    return min + (max - min) * pivot;
}

// In an 800 by 600 parent at the origin, centred anchors and pivot with sizeDelta 100 by 100 and
// anchoredPosition (50, 0) put the pivot at (450, 300) and the rectangle's corner at (400, 250).
RectTransform::Placement RectTransform::PlaceIn(const Placement& parent) const {
    const Rect& p = parent.rect;
    const glm::vec2 size = (anchorMax - anchorMin) * p.size + sizeDelta;
    const glm::vec2 pivotPoint = PivotReference(p) + anchoredPosition;
    const Transform& transform = GetTransform();
    // Applied right to left: the pivot moves to the origin, the scale and turn happen there, and
    // it moves back, so the pivot itself stays put.
    const glm::mat3 local =
        Translation(pivotPoint) *
        RotationScale(ZAngle(transform.LocalRotation()), glm::vec2(transform.LocalScale())) *
        Translation(-pivotPoint);
    // Our own map applies before the parent's. The rectangle stays unscaled, so children are laid
    // out in its plain size and get the scale through the matrix.
    return Placement{parent.toCanvas * local, Rect{pivotPoint - pivot * size, size}};
}

RectTransform::Placement RectTransform::CanvasPlacement(const Canvas::Space& space) {
    return Placement{glm::mat3(1.0f), Rect{glm::vec2(0.0f), space.Size()}};
}

// The nearest canvas ends the climb and fills in `space`; objects on the way without a
// RectTransform hand their parent's placement on unchanged.
RectTransform::Placement RectTransform::PlacementOf(const SceneObject& object,
                                                    Canvas::Space& space) {
    if (const Canvas* canvas = object.GetComponent<Canvas>()) {
        space = canvas->CurrentSpace();
        return CanvasPlacement(space);
    }
    Placement parent;
    if (const SceneObject* up = object.Parent()) {
        parent = PlacementOf(*up, space);
    } else {
        // A root without a canvas is laid out in the window itself, as if it were an unscaled
        // canvas.
        space = Canvas::Unscaled(ContextViewport(object.Context()));
        parent = CanvasPlacement(space);
    }
    const RectTransform* rect = object.GetComponent<RectTransform>();
    return rect != nullptr ? rect->PlaceIn(parent) : parent;
}

RectTransform::Placement RectTransform::ComputePlacement(Canvas::Space& space) const {
    return PlacementOf(GetSceneObject(), space);
}

// Like PlacementOf but starting one level up, so our own anchors, scale and turn stay out of it.
RectTransform::Placement RectTransform::ParentPlacement(Canvas::Space& space) const {
    const SceneObject& self = GetSceneObject();
    if (const SceneObject* up = self.Parent()) {
        return PlacementOf(*up, space);
    }
    space = Canvas::Unscaled(ContextViewport(Context()));
    return CanvasPlacement(space);
}

glm::vec2 RectTransform::RectSize() const {
    Canvas::Space space;
    return ComputePlacement(space).rect.size;
}

Rect RectTransform::ScreenRect() const {
    Canvas::Space space;
    return ComputePlacement(space).ScreenRect(space);
}

float RectTransform::ScreenRotation() const {
    Canvas::Space space;
    return ComputePlacement(space).Rotation();
}

bool RectTransform::ContainsScreenPoint(const glm::vec2& windowPixels) const {
    Canvas::Space space;
    return ComputePlacement(space).ContainsWindowPoint(space, windowPixels);
}

glm::vec2 RectTransform::GetScreenPosition() const {
    Canvas::Space space;
    const Placement parent = ParentPlacement(space);
    // Our own scale and turn keep the pivot where it is.
    return space.ToWindow(Apply(parent.toCanvas, PivotReference(parent.rect) + anchoredPosition));
}

void RectTransform::SetScreenPosition(const glm::vec2& windowPixels) {
    if (GetSceneObject().GetComponent<Canvas>() != nullptr) {
        return;  // the canvas always covers the window
    }
    Canvas::Space space;
    const Placement parent = ParentPlacement(space);
    if (std::abs(glm::determinant(parent.toCanvas)) < kDegenerate) {
        return;  // a parent scaled to nothing has no points to aim at
    }
    // GetScreenPosition run backwards: window to canvas, canvas to the parent's coordinates, then
    // what remains after the anchor point is the offset.
    const glm::vec2 local = Apply(glm::inverse(parent.toCanvas), space.ToCanvas(windowPixels));
    anchoredPosition = local - PivotReference(parent.rect);
}

}  // namespace pz
