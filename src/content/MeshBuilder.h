#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"

namespace pz {

// Collects flat-shaded low-poly geometry part by part. Every face gets its own
// vertices and one normal computed from its placed corners, so the look stays
// faceted whatever transform a part was added under. Faces are wound
// counter-clockwise seen from outside; a transform that mirrors (negative
// determinant) is compensated, so parts stay outward-facing.
//
// Conventions of the primitives: y is up, "base centre" is the centre of a
// part's bottom face, sizes are full extents (not half extents), radii are
// circumradii of the N-gon, and `startAngle` turns an N-gon about its axis
// (0 puts the first corner on +x).
class MeshBuilder {
  public:
    MeshBuilder();

    // Placement of the parts added next, composed like a scene graph: each call
    // applies in the local frame of the previous ones.
    MeshBuilder& Translate(const glm::vec3& offset);
    MeshBuilder& Rotate(float radians, const glm::vec3& axis);
    MeshBuilder& RotateY(float radians) { return Rotate(radians, {0.0f, 1.0f, 0.0f}); }
    MeshBuilder& Scale(const glm::vec3& factors);
    MeshBuilder& Scale(float factor) { return Scale(glm::vec3(factor)); }
    void SetTransform(const glm::mat4& transform) { transform_ = transform; }
    const glm::mat4& Transform() const { return transform_; }
    // Save and restore the placement around a group of parts. Pop without a
    // matching Push throws std::logic_error.
    void Push();
    void Pop();

    // Raw faces. Corners are listed counter-clockwise seen from the front; a
    // polygon must be planar and convex. Faces of (near) zero area are dropped.
    void AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                     const glm::vec4& color);
    void AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                 const glm::vec4& color);
    void AddPolygon(std::span<const glm::vec3> corners, const glm::vec4& color);

    // Closed solids. Sizes must not be negative (std::invalid_argument); a
    // solid without volume adds nothing.
    void AddBox(const glm::vec3& centre, const glm::vec3& size, const glm::vec4& color);
    void AddBoxMinMax(const glm::vec3& min, const glm::vec3& max, const glm::vec4& color);
    // Rectangular frustum standing on its base: the top face is `topSize`,
    // centred above the base. A top size of zero in one axis gives a hipped or
    // gabled ridge, zero in both a pyramid.
    void AddTaperedBox(const glm::vec3& baseCentre, const glm::vec2& baseSize,
                       const glm::vec2& topSize, float height, const glm::vec4& color);
    void AddPyramid(const glm::vec3& baseCentre, const glm::vec2& baseSize, float height,
                    const glm::vec4& color);
    // Triangular prism with its ridge along x (turn it for a ridge along z):
    // the sloped faces take `roofColor`, the two triangular gable ends and the
    // underside `gableColor`.
    void AddGableRoof(const glm::vec3& baseCentre, const glm::vec2& baseSize, float height,
                      const glm::vec4& roofColor, const glm::vec4& gableColor);
    // Regular N-gon frustum about the vertical axis; top radius 0 makes a cone
    // or pyramid, equal radii a prism (a cylinder with enough sides).
    void AddFrustum(const glm::vec3& baseCentre, float bottomRadius, float topRadius, float height,
                    int sides, const glm::vec4& color, float startAngle = 0.0f);
    void AddPrism(const glm::vec3& baseCentre, float radius, float height, int sides,
                  const glm::vec4& color, float startAngle = 0.0f);
    void AddCone(const glm::vec3& baseCentre, float radius, float height, int sides,
                 const glm::vec4& color, float startAngle = 0.0f);
    // Straight prism over a convex outline drawn in the x-y plane (as seen from
    // +z, counter-clockwise; a clockwise one is refused), reaching from
    // z = -depth/2 to +depth/2. Turn it to run along another axis.
    void AddExtrusion(std::span<const glm::vec2> outline, float depth, const glm::vec4& color);
    // Faceted ball: `rings` bands of latitude, `sides` of longitude.
    void AddSphere(const glm::vec3& centre, float radius, int sides, int rings,
                   const glm::vec4& color);

    bool Empty() const { return mesh_.indices.empty(); }
    std::size_t TriangleCount() const { return mesh_.indices.size() / 3; }

    // A copy of everything added so far; the builder can go on afterwards.
    std::shared_ptr<const MeshData> Build() const;

  private:
    glm::vec3 Place(const glm::vec3& local) const;
    // Adds an already placed convex polygon.
    void EmitPolygon(std::vector<glm::vec3> corners, const glm::vec4& color);
    // Closes the band between two rings of equal length (counter-clockwise seen
    // from above) with side faces and both caps; rings may pinch to a point or
    // a ridge, whose collapsed faces simply vanish.
    void Loft(std::span<const glm::vec3> bottom, std::span<const glm::vec3> top,
              std::span<const glm::vec4> sideColors, const glm::vec4& bottomColor,
              const glm::vec4& topColor);

    MeshData mesh_;
    glm::mat4 transform_{1.0f};
    std::vector<glm::mat4> saved_;
};

}  // namespace pz
