#pragma once

#include <array>
#include <limits>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"

namespace pz {

// The geometry the renderer decides with before it draws: which meshes the
// camera can see and where the shadow map's light looks. No GL in here.

// An axis-aligned box; a new one is empty and takes the first point added.
struct Bounds {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};

    bool Empty() const { return min.x > max.x; }
    glm::vec3 Centre() const { return 0.5f * (min + max); }
    void Add(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    // Bit 0 of the index picks max.x, bit 1 max.y, bit 2 max.z.
    std::array<glm::vec3, 8> Corners() const;
};

// False when the box, placed by `model`, lies wholly outside one side of
// the view; a box outside the view but across no single side of it (past a
// corner) still counts as in view, which costs a draw but never a hole.
bool InView(const glm::mat4& viewProjection, const glm::mat4& model, const Bounds& bounds);

// Whether a mesh is drawn into the shadow map: only if it asks to, and only
// while it is mostly opaque (a fading object stops casting halfway).
bool CastsShadow(const MeshDraw& draw);

// A mesh's bounds where the frame places it, for the light to fit around.
struct PlacedBounds {
    glm::mat4 model{1.0f};
    Bounds bounds;
    bool castsShadow = false;
};

struct LightFit {
    glm::mat4 viewProjection{1.0f};  // world to the shadow map's clip space
    float texelWorld = 0.0f;         // the side of one shadow map texel in world units
};

// An orthographic frustum along `lightDirection` (the way the light
// travels) around the casters among `meshes`, for a square shadow map of
// `mapTexels` a side; its far plane also lies past every receiver, or the
// ground beyond the casters would fall past it and never darken. None
// without a direction or without casters.
std::optional<LightFit> FitLight(const glm::vec3& lightDirection,
                                 const std::vector<PlacedBounds>& meshes, int mapTexels);

}  // namespace pz
