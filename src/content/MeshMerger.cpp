/*
 * Gathers the placed triangles of many meshes in one vertex list and one index list. Each call
 * appends the vertices first, then shifts the triangles' indices by the number of vertices held
 * before it.
 */
#include "content/MeshMerger.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace pz {

void MeshMerger::Add(const std::shared_ptr<const MeshData>& mesh, const glm::mat4& transform) {
    if (mesh) {
        Add(*mesh, transform);
    }
}

void MeshMerger::Add(const MeshData& mesh, const glm::mat4& transform) {
    const std::size_t vertexCount = mesh.vertices.size();
    // Checked before anything is appended, so a throw leaves the merged mesh unchanged; it also
    // keeps `first` and each sum such as first + a within 32 bits.
    if (mesh_.vertices.size() + vertexCount > UINT32_MAX) {
        throw std::length_error("a merged mesh cannot hold more than 2^32 vertices");
    }
    // With 24 vertices already merged, corner 2 of the new mesh becomes index 26.
    const auto first = static_cast<std::uint32_t>(mesh_.vertices.size());
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (const Vertex& v : mesh.vertices) {
        glm::vec3 normal = normalMatrix * v.normal;
        // A zero normal asks the renderer for the face's own; keep it zero.
        if (glm::dot(normal, normal) > 1e-12f) {
            normal = glm::normalize(normal);
        }
        mesh_.vertices.push_back(
            {glm::vec3(transform * glm::vec4(v.position, 1.0f)), normal, v.color});
    }
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    auto addTriangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        // Triangles reaching past the mesh's vertices are dropped here, as the
        // renderer would drop them.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) {
            return;
        }
        if (mirrored) {
            std::swap(b, c);
        }
        mesh_.indices.insert(mesh_.indices.end(), {first + a, first + b, first + c});
    };
    if (mesh.indices.empty()) {
        // Eight vertices give the triangles 0-1-2 and 3-4-5; the two left over are stored, but no
        // index refers to them.
        for (std::size_t i = 0; i + 2 < vertexCount; i += 3) {
            const auto index = static_cast<std::uint32_t>(i);
            addTriangle(index, index + 1, index + 2);
        }
        return;
    }
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        addTriangle(mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]);
    }
}

std::shared_ptr<const MeshData> MeshMerger::Build() const {
    return std::make_shared<const MeshData>(mesh_);
}

}  // namespace pz
