#pragma once

// Geometry checks shared by the mesh builder and model tests.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"

namespace pz::meshcheck {

struct Bounds {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};
};

inline Bounds BoundsOf(const MeshData& mesh) {
    Bounds b;
    for (const Vertex& v : mesh.vertices) {
        b.min = glm::min(b.min, v.position);
        b.max = glm::max(b.max, v.position);
    }
    return b;
}

inline std::array<glm::vec3, 3> Corners(const MeshData& mesh, std::size_t triangle) {
    return {mesh.vertices[mesh.indices[3 * triangle]].position,
            mesh.vertices[mesh.indices[3 * triangle + 1]].position,
            mesh.vertices[mesh.indices[3 * triangle + 2]].position};
}

inline std::size_t TriangleCount(const MeshData& mesh) {
    return mesh.indices.size() / 3;
}

// Indices in range, unit normals, each triangle's normal equal to the one its
// winding gives (so front faces are counter-clockwise), and no slivers.
inline ::testing::AssertionResult IsValidFlatShaded(const MeshData& mesh) {
    if (mesh.indices.empty() || mesh.indices.size() % 3 != 0) {
        return ::testing::AssertionFailure() << "index count " << mesh.indices.size();
    }
    for (const std::uint32_t i : mesh.indices) {
        if (i >= mesh.vertices.size()) {
            return ::testing::AssertionFailure() << "index " << i << " of " << mesh.vertices.size();
        }
    }
    for (std::size_t t = 0; t < TriangleCount(mesh); ++t) {
        const auto [a, b, c] = Corners(mesh, t);
        const glm::vec3 cross = glm::cross(b - a, c - a);
        const float area = 0.5f * glm::length(cross);
        if (area < 1e-8f) {
            return ::testing::AssertionFailure() << "triangle " << t << " is degenerate";
        }
        const glm::vec3 wound = glm::normalize(cross);
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 n = mesh.vertices[mesh.indices[3 * t + k]].normal;
            if (std::abs(glm::length(n) - 1.0f) > 1e-4f) {
                return ::testing::AssertionFailure()
                       << "triangle " << t << " has a normal of length " << glm::length(n);
            }
            if (glm::dot(n, wound) < 0.999f) {
                return ::testing::AssertionFailure()
                       << "triangle " << t << " is wound against its normal";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Every directed edge is matched by the reverse edge of a neighbour: the
// surface is closed and consistently oriented (a union of such solids is too).
inline ::testing::AssertionResult IsClosed(const MeshData& mesh) {
    using Key = std::array<long, 3>;
    const auto key = [](const glm::vec3& p) {
        return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
    };
    std::map<std::pair<Key, Key>, int> edges;
    for (std::size_t t = 0; t < TriangleCount(mesh); ++t) {
        const auto corners = Corners(mesh, t);
        for (int k = 0; k < 3; ++k) {
            ++edges[{key(corners[k]), key(corners[(k + 1) % 3])}];
        }
    }
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        const int back = reverse == edges.end() ? 0 : reverse->second;
        if (back != count) {
            const glm::vec3 from = glm::vec3(edge.first[0], edge.first[1], edge.first[2]) * 1e-4f;
            return ::testing::AssertionFailure()
                   << "open or mis-wound edge starting near (" << from.x << ", " << from.y << ", "
                   << from.z << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Volume enclosed by the surface, positive when faces point outwards.
inline double SignedVolume(const MeshData& mesh) {
    double volume = 0.0;
    for (std::size_t t = 0; t < TriangleCount(mesh); ++t) {
        const auto [a, b, c] = Corners(mesh, t);
        volume += glm::dot(glm::dvec3(a), glm::cross(glm::dvec3(b), glm::dvec3(c))) / 6.0;
    }
    return volume;
}

// Height of the highest front face straight below (or above) the point
// (x, z), i.e. where something dropped there from far above would land.
inline std::optional<float> HeightAt(const MeshData& mesh, float x, float z) {
    std::optional<float> best;
    for (std::size_t t = 0; t < TriangleCount(mesh); ++t) {
        const auto [a, b, c] = Corners(mesh, t);
        const glm::vec3 n = glm::cross(b - a, c - a);
        if (n.y <= 1e-9f) {
            continue;  // only faces turned upwards can be landed on
        }
        // Barycentric coordinates in the x-z plane.
        const glm::vec2 p(x, z);
        const glm::vec2 a2(a.x, a.z);
        const glm::vec2 v0 = glm::vec2(b.x, b.z) - a2;
        const glm::vec2 v1 = glm::vec2(c.x, c.z) - a2;
        const glm::vec2 v2 = p - a2;
        const float den = v0.x * v1.y - v1.x * v0.y;
        if (std::abs(den) < 1e-12f) {
            continue;
        }
        const float u = (v2.x * v1.y - v1.x * v2.y) / den;
        const float v = (v0.x * v2.y - v2.x * v0.y) / den;
        if (u < -1e-6f || v < -1e-6f || u + v > 1.0f + 1e-6f) {
            continue;
        }
        const float y = a.y + u * (b.y - a.y) + v * (c.y - a.y);
        if (!best || y > *best) {
            best = y;
        }
    }
    return best;
}

}  // namespace pz::meshcheck
