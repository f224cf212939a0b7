#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"

// The recipes of the board's own pieces; Models.h's Tile(), TileAlternate(),
// QueuePlatform() and BoardBase() build each of them once and share it.
namespace pz::models {

// Grass slab of one tile with the given top colour.
std::shared_ptr<const MeshData> BuildTile(const glm::vec4& grass);
std::shared_ptr<const MeshData> BuildQueuePlatform();
std::shared_ptr<const MeshData> BuildBoardBase();

}  // namespace pz::models
