/*
 * Decides visibility and the shadow light's frustum by carrying the eight corners of each box
 * through matrices. InView counts corners beyond each clip plane, while FitLight gathers them in
 * light space and builds an orthographic projection around them.
 */
#include "platform/render/gl/ViewMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>

namespace pz {

std::array<glm::vec3, 8> Bounds::Corners() const {
    std::array<glm::vec3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        corners[static_cast<std::size_t>(i)] = {(i & 1) != 0 ? max.x : min.x,
                                                (i & 2) != 0 ? max.y : min.y,
                                                (i & 4) != 0 ? max.z : min.z};
    }
    return corners;
}

bool InView(const glm::mat4& viewProjection, const glm::mat4& model, const Bounds& bounds) {
    const glm::mat4 toClip = viewProjection * model;
    std::array<int, 6> outside{};
    for (const glm::vec3& corner : bounds.Corners()) {
        // Comparing with w instead of dividing by it keeps the test valid for corners behind the
        // camera, where w can be zero or negative.
        const glm::vec4 p = toClip * glm::vec4(corner, 1.0f);
        outside[0] += p.x < -p.w;
        outside[1] += p.x > p.w;
        outside[2] += p.y < -p.w;
        outside[3] += p.y > p.w;
        outside[4] += p.z < -p.w;
        outside[5] += p.z > p.w;
    }
    // All eight corners must fail the same side: four beyond the left and four beyond the right
    // leave the box in view, since it may span the screen.
    return std::none_of(outside.begin(), outside.end(), [](int n) { return n == 8; });
}

bool CastsShadow(const MeshDraw& draw) {
    return draw.castsShadow && draw.tint.a >= 0.5f;
}

std::optional<LightFit> FitLight(const glm::vec3& lightDirection,
                                 const std::vector<PlacedBounds>& meshes, int mapTexels) {
    glm::vec3 direction = lightDirection;
    if (glm::dot(direction, direction) < 1e-8f) {
        return std::nullopt;
    }
    direction = glm::normalize(direction);
    // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
    // light takes z instead of y.
    const glm::vec3 up =
        std::abs(direction.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    // Anchored at the origin, not at the scene, so moving objects do not
    // make every shadow crawl.
    const glm::mat4 lightView = glm::lookAt(-direction, glm::vec3(0.0f), up);
    // The casters alone set the width, height and near plane; `all` only pushes the far plane
    // back.
    Bounds casters;
    Bounds all;
    for (const PlacedBounds& mesh : meshes) {
        for (const glm::vec3& corner : mesh.bounds.Corners()) {
            const glm::vec3 p = glm::vec3(lightView * mesh.model * glm::vec4(corner, 1.0f));
            all.Add(p);
            if (mesh.castsShadow) {
                casters.Add(p);
            }
        }
    }
    if (casters.Empty()) {
        return std::nullopt;
    }
    // Whole half-metre steps: a falling object grows the box in jumps
    // rather than resampling the shadows every frame.
    constexpr float kStep = 0.5f;
    // The extra step leaves a border of at least 0.5 on each side: casters from 1.3 to 2.1 give a
    // low of 0.5 and a high of 3.0.
    const glm::vec2 low = glm::floor(glm::vec2(casters.min) / kStep - 1.0f) * kStep;
    const glm::vec2 high = glm::ceil(glm::vec2(casters.max) / kStep + 1.0f) * kStep;
    // The light looks down negative z, so the signs flip: casters between z -5 and -2 give a near
    // plane of 1 and a far plane of 6, or farther if a receiver lies deeper.
    const float nearPlane = -casters.max.z - 1.0f;
    const float farPlane = -std::min(all.min.z, casters.min.z) + 1.0f;
    LightFit fit;
    fit.viewProjection = glm::ortho(low.x, high.x, low.y, high.y, nearPlane, farPlane) * lightView;
    fit.texelWorld = std::max(high.x - low.x, high.y - low.y) / static_cast<float>(mapTexels);
    return fit;
}

}  // namespace pz
