#pragma once

#include <initializer_list>

#include <glm/glm.hpp>

#include "content/MeshBuilder.h"

// The facade pieces the building recipes in Models.cpp are made of.
namespace pz::models {

// A framed window centred at `centre` on a wall whose outward normal is the
// axis `normalAxis` (0 = x, 2 = z) with sign `side`.
void AddWindow(MeshBuilder& b, const glm::vec3& centre, int normalAxis, const glm::vec2& size,
               const glm::vec4& pane);

// Rows of windows on all four walls of the box [min, max]; `rows` holds the
// centre height of each row, `across` the number of windows along x and z.
void AddWindowRows(MeshBuilder& b, const glm::vec3& min, const glm::vec3& max,
                   std::initializer_list<float> rows, glm::ivec2 across, const glm::vec2& size,
                   const glm::vec4& pane);

// A door on the +z wall at z = wallZ, standing on y = floor.
void AddDoor(MeshBuilder& b, float x, float floor, float wallZ, const glm::vec2& size);

// Pitched roof over walls ending at height `base`: a triangular gable in the
// wall colour plus two roof panels of thickness `thickness` that overhang
// the eaves by `eave` and the gables by `gable`. The ridge runs along x, or
// along z when `ridgeAlongZ`.
struct PitchedRoof {
    glm::vec3 base;  // centre of the wall top
    float length;    // wall length along the ridge
    float span;      // wall depth across the ridge
    float rise;      // ridge height above `base`
    float thickness = 0.03f;
    float eave = 0.035f;
    float gable = 0.03f;
    bool ridgeAlongZ = false;
};

void AddPitchedRoof(MeshBuilder& b, const PitchedRoof& roof, const glm::vec4& roofColor,
                    const glm::vec4& gableColor);

// A round window band on an N-sided wall: one pane per side, set on the
// middle of each face; `every` skips sides.
void AddPanesAround(MeshBuilder& b, float radius, int sides, float startAngle, float y,
                    const glm::vec2& size, const glm::vec4& pane, int every = 1);

}  // namespace pz::models
