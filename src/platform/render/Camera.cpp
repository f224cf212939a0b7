/*
 * Picks a scene's camera and converts between world space and viewport pixels. Projection and rays
 * both take their lens values from SafeLens, so the two directions agree even when a field is
 * unusable. A world point goes through view, projection, the divide by w and a y flip;
 * ScreenPointToRay undoes this by hand instead of inverting matrices. Nothing is cached, so
 * results follow the current transform and fields.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneContext.h"
#include "platform/scene/SceneObject.h"

namespace pz {

namespace {
constexpr float kMinNear = 1e-4f;
constexpr float kMinDepth = 1e-3f;

// Depth first: an object's own cameras come before those of its children, so hierarchy order
// decides between several matches.
Camera* FindCamera(const SceneObject& object, bool mainOnly) {
    if (!object.ActiveSelf()) {
        return nullptr;  // nothing below an inactive object is active
    }
    for (Camera* camera : object.GetComponents<Camera>()) {
        if (camera->IsEnabled() && (!mainOnly || camera->isMain)) {
            return camera;
        }
    }
    for (const auto& child : object.Children()) {
        if (Camera* found = FindCamera(*child, mainOnly)) {
            return found;
        }
    }
    return nullptr;
}

Camera* FindCamera(const Scene& scene, bool mainOnly) {
    for (const auto& root : scene.Roots()) {
        if (Camera* found = FindCamera(*root, mainOnly)) {
            return found;
        }
    }
    return nullptr;
}

// Raising both sides to at least 1 avoids a division by zero: 0 x 0 gives 1, 1280 x 720 about
// 1.78.
float Aspect(int width, int height) {
    return static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
}
}  // namespace

Camera* Camera::Main(Scene& scene) {
    if (Camera* marked = FindCamera(scene, true)) {
        return marked;
    }
    return FindCamera(scene, false);
}

Camera::Lens Camera::SafeLens() const {
    Lens lens{};
    lens.halfHeight =
        orthographicSize > 0.0f && std::isfinite(orthographicSize) ? orthographicSize : 1.0f;
    // NaN fails the comparisons too, so it becomes 60 like 0 or 179. The bound keeps the half
    // angle below 90 degrees, where the tangent blows up.
    const float fov = fieldOfView > 0.0f && fieldOfView < 179.0f && std::isfinite(fieldOfView)
                          ? fieldOfView
                          : 60.0f;
    lens.tanHalfFov = std::tan(glm::radians(fov) * 0.5f);
    lens.nearClip = std::isfinite(nearClip) ? nearClip : 0.1f;
    if (!orthographic) {
        lens.nearClip = std::max(lens.nearClip, kMinNear);  // perspective needs a positive near
    }
    // Needs the final near value, so it comes last: near 0.1 with far 0.05 gives far 0.101, which
    // keeps the depth range from being empty or reversed.
    lens.farClip = std::isfinite(farClip) ? std::max(farClip, lens.nearClip + kMinDepth)
                                          : lens.nearClip + 1000.0f;
    return lens;
}

glm::mat4 Camera::ViewMatrix() const {
    // The inverse of the camera's placement without its scale.
    const Transform& t = GetTransform();
    // The conjugate is the inverse only for a unit quaternion, hence the normalize. The translate
    // below multiplies on the right, so a point is moved first and rotated second.
    const glm::mat4 rotation = glm::mat4_cast(glm::conjugate(glm::normalize(t.WorldRotation())));
    return glm::translate(rotation, -t.WorldPosition());
}

glm::mat4 Camera::ProjectionMatrix(int viewportWidth, int viewportHeight) const {
    const Lens lens = SafeLens();
    const float aspect = Aspect(viewportWidth, viewportHeight);
    if (orthographic) {
        const float halfWidth = lens.halfHeight * aspect;
        return glm::ortho(-halfWidth, halfWidth, -lens.halfHeight, lens.halfHeight, lens.nearClip,
                          lens.farClip);
    }
    return glm::perspective(2.0f * std::atan(lens.tanHalfFov), aspect, lens.nearClip, lens.farClip);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const SceneContext& context = Context();
    return WorldToScreenPoint(world, context.ViewportWidth(), context.ViewportHeight());
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, int viewportWidth,
                                     int viewportHeight) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix(viewportWidth, viewportHeight) * view;
    float w = clip.w;
    // In perspective, w is 0 for a point in the camera's own plane. The tiny substitute keeps the
    // sign and avoids dividing by zero.
    if (std::abs(w) < 1e-12f) {
        w = w < 0.0f ? -1e-12f : 1e-12f;
    }
    const glm::vec2 ndc = glm::vec2(clip) / w;
    const float width = static_cast<float>(std::max(viewportWidth, 1));
    const float height = static_cast<float>(std::max(viewportHeight, 1));
    // Points behind a perspective camera still get pixel coordinates, mirrored through the centre;
    // only a negative z tells them apart.
    return {(ndc.x + 1.0f) * 0.5f * width, (1.0f - ndc.y) * 0.5f * height, -view.z};
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    const SceneContext& context = Context();
    return ScreenPointToRay(screen, context.ViewportWidth(), context.ViewportHeight());
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen, int viewportWidth, int viewportHeight) const {
    const Lens lens = SafeLens();
    const float aspect = Aspect(viewportWidth, viewportHeight);
    const float width = static_cast<float>(std::max(viewportWidth, 1));
    const float height = static_cast<float>(std::max(viewportHeight, 1));
    // Inverse of the pixel mapping in WorldToScreenPoint: at 1280 x 720, pixel (1280, 0) becomes
    // (1, 1) and (640, 360) becomes (0, 0).
    const glm::vec2 ndc{screen.x / width * 2.0f - 1.0f, 1.0f - screen.y / height * 2.0f};
    glm::vec3 localOrigin;
    glm::vec3 localDirection;
    if (orthographic) {
        localOrigin = {ndc.x * lens.halfHeight * aspect, ndc.y * lens.halfHeight, -lens.nearClip};
        localDirection = {0.0f, 0.0f, -1.0f};
    } else {
        localDirection = {ndc.x * lens.tanHalfFov * aspect, ndc.y * lens.tanHalfFov, -1.0f};
        // With z still -1, scaling by the near distance lands exactly on the near plane, so the
        // direction may be normalized only afterwards.
        localOrigin = localDirection * lens.nearClip;
    }
    const Transform& t = GetTransform();
    const glm::quat rotation = glm::normalize(t.WorldRotation());
    return {t.WorldPosition() + rotation * localOrigin, glm::normalize(rotation * localDirection)};
}

}  // namespace pz
