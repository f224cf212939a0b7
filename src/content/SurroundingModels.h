#pragma once

#include <cstddef>
#include <memory>

#include "content/MeshBuilder.h"
#include "platform/render/RenderTypes.h"

// The recipes of the columns and plants round the board; Models.h's
// GroundBlock(), WaterBlock(), RockBlock(), Tree() and Bush() build each of
// them once and share it. A variant is already wrapped into its range.
namespace pz::models {

void BuildGroundColumn(MeshBuilder& b, std::size_t variant);
void BuildRockColumn(MeshBuilder& b, std::size_t variant);
void BuildTree(MeshBuilder& b, std::size_t variant);
std::shared_ptr<const MeshData> BuildWaterColumn();
std::shared_ptr<const MeshData> BuildBush();

}  // namespace pz::models
