/*
 * Builds a coloured, flat-shaded triangle mesh out of simple solids. Each solid is worked out in
 * local coordinates and broken into polygons, mostly through Loft, which joins two rings. Every
 * face then goes through AddPolygon, which applies the current transform, and EmitPolygon, which
 * cleans the outline and appends vertices and indices to the mesh. The transform therefore has to
 * be set before a shape is added; later changes do not move it. Outlines run counter-clockwise
 * seen from outside, and bad dimensions throw instead of giving a broken mesh.
 */
#include "content/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

namespace pz {

namespace {

// Below this, two placed corners count as one and a face as flat nothing.
// Models are about a unit in size, so this is far below anything visible.
constexpr float kWeldDistance = 1e-6f;
// Compared with cross product lengths, which are twice a triangle's area, hence no halving.
constexpr float kMinTwiceArea = 1e-9f;
constexpr float kMinVolume = 1e-12f;

// Three corners are the fewest that enclose an area; the part's name goes into the message.
void RequireSides(int sides, const char* part) {
    if (sides < 3) {
        throw std::invalid_argument(std::string(part) + " needs at least 3 sides, got " +
                                    std::to_string(sides));
    }
}

void RequireNonNegative(float value, const char* what) {
    if (!(value >= 0.0f)) {  // also rejects NaN
        throw std::invalid_argument(std::string(what) + " must not be negative, got " +
                                    std::to_string(value));
    }
}

// A ring of `sides` corners at height y, counter-clockwise seen from above
// (from +x towards -z).
std::vector<glm::vec3> Ring(const glm::vec3& centre, float radius, int sides, float startAngle) {
    std::vector<glm::vec3> ring;
    ring.reserve(static_cast<std::size_t>(sides));
    for (int i = 0; i < sides; ++i) {
        const float angle =
            startAngle + 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / sides;
        // With 4 sides, radius 1 and start angle 0 the corners are, as (x, z), (1, 0), (0, -1),
        // (-1, 0), (0, 1). The radius reaches the corners, not the middle of the sides.
        ring.push_back(centre +
                       glm::vec3(radius * std::cos(angle), 0.0f, -radius * std::sin(angle)));
    }
    return ring;
}

// The four corners of an axis-aligned rectangle at height y, in ring order.
std::array<glm::vec3, 4> RectRing(const glm::vec3& centre, const glm::vec2& size) {
    // The size's y is the extent along z. The first side, from corner 0 to corner 1, is the +x
    // end; AddGableRoof's colour order relies on this.
    const float hx = 0.5f * size.x;
    const float hz = 0.5f * size.y;
    return {centre + glm::vec3(hx, 0.0f, hz), centre + glm::vec3(hx, 0.0f, -hz),
            centre + glm::vec3(-hx, 0.0f, -hz), centre + glm::vec3(-hx, 0.0f, hz)};
}

// Newell's normal: robust for any planar polygon, length = twice the area.
glm::vec3 AreaNormal(const std::vector<glm::vec3>& corners) {
    glm::vec3 n(0.0f);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const glm::vec3& a = corners[i];
        const glm::vec3& b = corners[(i + 1) % corners.size()];
        // Around a closed outline the parts that depend on the origin cancel out. The square
        // (0,0), (1,0), (1,1), (0,1) in the xy plane sums to 0 + 1 + 1 + 0 = 2 along z, twice its
        // area of 1.
        n += glm::cross(a, b);
    }
    return n;
}

// Drops repeated corners and corners on a straight edge, which would
// otherwise give zero-area triangles in the fan.
void Simplify(std::vector<glm::vec3>& corners) {
    // Removing a corner gives its neighbours a new edge, so the scan starts over after each
    // removal. It may end with two corners, which the caller has to check for.
    bool changed = true;
    while (changed && corners.size() >= 3) {
        changed = false;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const glm::vec3& prev = corners[(i + corners.size() - 1) % corners.size()];
            const glm::vec3& here = corners[i];
            const glm::vec3& next = corners[(i + 1) % corners.size()];
            const bool repeated = glm::distance(prev, here) < kWeldDistance;
            const bool straight = glm::length(glm::cross(here - prev, next - here)) < kMinTwiceArea;
            if (repeated || straight) {
                corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                break;
            }
        }
    }
}

}  // namespace

MeshBuilder::MeshBuilder() = default;

MeshBuilder& MeshBuilder::Translate(const glm::vec3& offset) {
    // Each new transform is multiplied on the right, so the last call acts on the corners first.
    // Translate by 2 in x and then Scale by 3 takes x = 1 to 1 * 3 + 2 = 5; the other way round it
    // becomes (1 + 2) * 3 = 9.
    transform_ = glm::translate(transform_, offset);
    return *this;
}

MeshBuilder& MeshBuilder::Rotate(float radians, const glm::vec3& axis) {
    // Normalizing an axis of no length would divide by zero and spoil the transform for every
    // later corner.
    if (glm::length(axis) < kWeldDistance) {
        throw std::invalid_argument("MeshBuilder::Rotate needs a non-zero axis");
    }
    transform_ = glm::rotate(transform_, radians, glm::normalize(axis));
    return *this;
}

MeshBuilder& MeshBuilder::Scale(const glm::vec3& factors) {
    // A negative factor mirrors the shape; AddPolygon notices this by the determinant and restores
    // the winding.
    transform_ = glm::scale(transform_, factors);
    return *this;
}

void MeshBuilder::Push() {
    // Only the transform is saved. Faces added between Push and Pop stay in the mesh where they
    // were placed.
    saved_.push_back(transform_);
}

void MeshBuilder::Pop() {
    if (saved_.empty()) {
        throw std::logic_error("MeshBuilder::Pop without a matching Push");
    }
    transform_ = saved_.back();
    saved_.pop_back();
}

glm::vec3 MeshBuilder::Place(const glm::vec3& local) const {
    // The w of 1 makes the translation count.
    return glm::vec3(transform_ * glm::vec4(local, 1.0f));
}

void MeshBuilder::AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                              const glm::vec4& color) {
    const std::array<glm::vec3, 3> corners{a, b, c};
    AddPolygon(corners, color);
}

void MeshBuilder::AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                          const glm::vec3& d, const glm::vec4& color) {
    const std::array<glm::vec3, 4> corners{a, b, c, d};
    AddPolygon(corners, color);
}

// Takes local corners, counter-clockwise seen from the front. They should lie in one plane, since
// the whole face gets a single normal.
void MeshBuilder::AddPolygon(std::span<const glm::vec3> corners, const glm::vec4& color) {
    std::vector<glm::vec3> placed;
    placed.reserve(corners.size());
    for (const glm::vec3& corner : corners) {
        placed.push_back(Place(corner));
    }
    // A mirroring transform turns counter-clockwise into clockwise.
    if (glm::determinant(glm::mat3(transform_)) < 0.0f) {
        std::reverse(placed.begin(), placed.end());
    }
    EmitPolygon(std::move(placed), color);
}

void MeshBuilder::EmitPolygon(std::vector<glm::vec3> corners, const glm::vec4& color) {
    Simplify(corners);
    // A normal outcome, not an error: the top cap of a cone or pyramid shrinks to a point and
    // vanishes here.
    if (corners.size() < 3) {
        return;
    }
    const glm::vec3 areaNormal = AreaNormal(corners);
    if (glm::length(areaNormal) < kMinTwiceArea) {
        return;
    }
    const glm::vec3 normal = glm::normalize(areaNormal);
    const auto first = static_cast<std::uint32_t>(mesh_.vertices.size());
    for (const glm::vec3& corner : corners) {
        // Vertices are not shared between faces, so each face keeps its own normal and the edges
        // look hard.
        mesh_.vertices.push_back({corner, normal, color});
    }
    // A fan from the first corner: n corners give n - 2 triangles, so a quad whose first vertex is
    // 8 becomes (8, 9, 10) and (8, 10, 11). This suits convex outlines; others only work if the
    // first corner sees the whole face.
    for (std::uint32_t i = 1; i + 1 < corners.size(); ++i) {
        mesh_.indices.insert(mesh_.indices.end(), {first, first + i, first + i + 1});
    }
}

// Both rings must have the same number of corners, in matching order and counter-clockwise from
// above, as top is indexed by bottom's count. sideColors must not be empty; it is repeated round
// the ring, so one colour can serve all sides.
void MeshBuilder::Loft(std::span<const glm::vec3> bottom, std::span<const glm::vec3> top,
                       std::span<const glm::vec4> sideColors, const glm::vec4& bottomColor,
                       const glm::vec4& topColor) {
    const std::size_t n = bottom.size();
    // Seen from below the bottom ring runs clockwise, so it is listed backwards.
    std::vector<glm::vec3> cap(bottom.rbegin(), bottom.rend());
    AddPolygon(cap, bottomColor);
    AddPolygon(top, topColor);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        // Along the bottom edge, up, and back along the top edge is counter-clockwise from
        // outside. Where the top corners coincide, Simplify turns the quad into a triangle.
        AddQuad(bottom[i], bottom[j], top[j], top[i], sideColors[i % sideColors.size()]);
    }
}

void MeshBuilder::AddBox(const glm::vec3& centre, const glm::vec3& size, const glm::vec4& color) {
    // AddTaperedBox measures from the base, so the centre is lowered by half the height.
    AddTaperedBox(centre - glm::vec3(0.0f, 0.5f * size.y, 0.0f), {size.x, size.z}, {size.x, size.z},
                  size.y, color);
}

void MeshBuilder::AddBoxMinMax(const glm::vec3& min, const glm::vec3& max, const glm::vec4& color) {
    // If min exceeds max on an axis the size turns negative and AddTaperedBox throws.
    AddBox(0.5f * (min + max), max - min, color);
}

void MeshBuilder::AddTaperedBox(const glm::vec3& baseCentre, const glm::vec2& baseSize,
                                const glm::vec2& topSize, float height, const glm::vec4& color) {
    RequireNonNegative(baseSize.x, "box width");
    RequireNonNegative(baseSize.y, "box depth");
    RequireNonNegative(topSize.x, "box top width");
    RequireNonNegative(topSize.y, "box top depth");
    RequireNonNegative(height, "box height");
    // A solid without volume would only leave two faces back to back.
    const glm::vec2 mid = 0.5f * (baseSize + topSize);
    // The prismoidal formula, exact for straight tapers: a 2 x 2 base, a top of 0 x 0 and height 3
    // give 3 / 6 * (4 + 0 + 4 * 1 * 1) = 4, a pyramid's third of base times height.
    const float volume =
        height / 6.0f * (baseSize.x * baseSize.y + topSize.x * topSize.y + 4.0f * mid.x * mid.y);
    if (volume < kMinVolume) {
        return;
    }
    const auto bottom = RectRing(baseCentre, baseSize);
    const auto top = RectRing(baseCentre + glm::vec3(0.0f, height, 0.0f), topSize);
    const std::array<glm::vec4, 1> sides{color};
    Loft(bottom, top, sides, color, color);
}

void MeshBuilder::AddPyramid(const glm::vec3& baseCentre, const glm::vec2& baseSize, float height,
                             const glm::vec4& color) {
    AddTaperedBox(baseCentre, baseSize, {0.0f, 0.0f}, height, color);
}

void MeshBuilder::AddGableRoof(const glm::vec3& baseCentre, const glm::vec2& baseSize, float height,
                               const glm::vec4& roofColor, const glm::vec4& gableColor) {
    RequireNonNegative(baseSize.x, "roof length");
    RequireNonNegative(baseSize.y, "roof depth");
    RequireNonNegative(height, "roof height");
    // This product is twice the roof's volume, which is close enough for telling whether there is
    // any.
    if (height * baseSize.x * baseSize.y < kMinVolume) {
        return;
    }
    const auto bottom = RectRing(baseCentre, baseSize);
    // With no depth the top ring becomes a ridge along x. The two x ends turn into triangles, the
    // slopes stay quads and the top cap disappears.
    const auto top = RectRing(baseCentre + glm::vec3(0.0f, height, 0.0f), {baseSize.x, 0.0f});
    // Ring sides in order: +x end, -z slope, -x end, +z slope.
    const std::array<glm::vec4, 4> sides{gableColor, roofColor, gableColor, roofColor};
    Loft(bottom, top, sides, gableColor, roofColor);
}

void MeshBuilder::AddFrustum(const glm::vec3& baseCentre, float bottomRadius, float topRadius,
                             float height, int sides, const glm::vec4& color, float startAngle) {
    RequireSides(sides, "frustum");
    RequireNonNegative(bottomRadius, "frustum bottom radius");
    RequireNonNegative(topRadius, "frustum top radius");
    RequireNonNegative(height, "frustum height");
    // Not the volume, only a test that there is some height and at least one radius; either radius
    // alone may be zero.
    if (height * (bottomRadius + topRadius) < kMinVolume) {
        return;
    }
    const auto bottom = Ring(baseCentre, bottomRadius, sides, startAngle);
    // Sharing the start angle keeps each top edge parallel to the bottom edge below it, so the
    // side quads are flat.
    const auto top = Ring(baseCentre + glm::vec3(0.0f, height, 0.0f), topRadius, sides, startAngle);
    const std::array<glm::vec4, 1> sideColors{color};
    Loft(bottom, top, sideColors, color, color);
}

void MeshBuilder::AddPrism(const glm::vec3& baseCentre, float radius, float height, int sides,
                           const glm::vec4& color, float startAngle) {
    AddFrustum(baseCentre, radius, radius, height, sides, color, startAngle);
}

void MeshBuilder::AddCone(const glm::vec3& baseCentre, float radius, float height, int sides,
                          const glm::vec4& color, float startAngle) {
    AddFrustum(baseCentre, radius, 0.0f, height, sides, color, startAngle);
}

// Unlike the solids that stand on a base, this one lies in the xy plane, with its depth centred on
// z = 0.
void MeshBuilder::AddExtrusion(std::span<const glm::vec2> outline, float depth,
                               const glm::vec4& color) {
    RequireNonNegative(depth, "extrusion depth");
    if (outline.size() < 3) {
        throw std::invalid_argument("extrusion outline needs at least 3 corners, got " +
                                    std::to_string(outline.size()));
    }
    float twiceArea = 0.0f;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2& a = outline[i];
        const glm::vec2& b = outline[(i + 1) % outline.size()];
        // The shoelace sum, positive for a counter-clockwise outline seen from +z: (0,0), (2,0),
        // (2,1), (0,1) gives 0 + 2 + 2 + 0 = 4, twice the area of 2.
        twiceArea += a.x * b.y - b.x * a.y;
    }
    // The small tolerance lets an outline without area through to the next check, which drops it
    // quietly instead of blaming its direction.
    if (twiceArea < -kMinTwiceArea) {
        throw std::invalid_argument("extrusion outline must run counter-clockwise");
    }
    if (twiceArea * depth < kMinVolume) {
        return;
    }
    const float half = 0.5f * depth;
    std::vector<glm::vec3> front;
    std::vector<glm::vec3> back;
    for (const glm::vec2& p : outline) {
        front.emplace_back(p.x, p.y, half);
        back.emplace_back(p.x, p.y, -half);
    }
    AddPolygon(front, color);
    // The back face looks towards -z, from where the outline appears clockwise.
    std::reverse(back.begin(), back.end());
    AddPolygon(back, color);
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2& a = outline[i];
        const glm::vec2& b = outline[(i + 1) % outline.size()];
        AddQuad({a, -half}, {b, -half}, {b, half}, {a, half}, color);
    }
}

void MeshBuilder::AddSphere(const glm::vec3& centre, float radius, int sides, int rings,
                            const glm::vec4& color) {
    RequireSides(sides, "sphere");
    // A single ring would run from pole to pole, both with radius zero, and leave no surface.
    if (rings < 2) {
        throw std::invalid_argument("sphere needs at least 2 rings, got " + std::to_string(rings));
    }
    RequireNonNegative(radius, "sphere radius");
    // Bands from the bottom pole up; each band is a frustum without caps, the
    // poles pinch to points.
    for (int r = 0; r < rings; ++r) {
        // Angles are measured from +y down, so they fall from pi at the bottom to 0 at the top.
        // With 2 rings the first band runs from pi to pi / 2, from the bottom pole to the equator.
        const float low = std::numbers::pi_v<float> * (1.0f - static_cast<float>(r) / rings);
        const float high = std::numbers::pi_v<float> * (1.0f - static_cast<float>(r + 1) / rings);
        const auto bottom = Ring(centre + glm::vec3(0.0f, radius * std::cos(low), 0.0f),
                                 radius * std::sin(low), sides, 0.0f);
        // This ring sits where the next band's bottom ring will be, so the bands join. Loft is not
        // used, as its caps would end up inside the sphere.
        const auto top = Ring(centre + glm::vec3(0.0f, radius * std::cos(high), 0.0f),
                              radius * std::sin(high), sides, 0.0f);
        for (std::size_t i = 0; i < bottom.size(); ++i) {
            const std::size_t j = (i + 1) % bottom.size();
            AddQuad(bottom[i], bottom[j], top[j], top[i], color);
        }
    }
}

std::shared_ptr<const MeshData> MeshBuilder::Build() const {
    // Hands out a copy, so the builder can go on adding faces without changing meshes already
    // built.
    return std::make_shared<const MeshData>(mesh_);
}

}  // namespace pz
