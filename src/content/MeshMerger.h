#pragma once

#include <cstddef>
#include <memory>

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"

namespace pz {

// Joins meshes, each placed by its own transform, into one: parts that never
// move against each other (the columns and plants of one island block) then
// cost one draw instead of one each. Positions go through the transform,
// normals through its inverse transpose (and are normalised again); a
// mirroring transform has its triangles' winding turned back, so faces stay
// counter-clockwise seen from outside. Meshes without indices are taken as
// plain triangle lists.
class MeshMerger {
  public:
    void Add(const MeshData& mesh, const glm::mat4& transform);
    void Add(const std::shared_ptr<const MeshData>& mesh, const glm::mat4& transform);

    bool Empty() const { return mesh_.indices.empty(); }
    std::size_t VertexCount() const { return mesh_.vertices.size(); }
    std::size_t TriangleCount() const { return mesh_.indices.size() / 3; }

    // A copy of everything added so far.
    std::shared_ptr<const MeshData> Build() const;

  private:
    MeshData mesh_;
};

}  // namespace pz
