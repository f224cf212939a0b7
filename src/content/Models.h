#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"

// The game's procedural low-poly meshes. Each is built on first use and then
// shared: the same call always returns the same MeshData, so the renderer
// uploads it once. Units are world units (one board tile = 1 x 1), y up.
namespace pz::models {

// Number of building types on the merge ladder.
inline constexpr int kBuildingTypes = 8;
// Number of distinct looks of the variant pieces; any int selects one (the
// value is wrapped, negative ones too), so a random pick never fails.
inline constexpr int kGroundVariants = 3;
inline constexpr int kRockVariants = 3;
inline constexpr int kTreeVariants = 4;

// Height of a tile's top face in the tile's own frame; the scene lowers the
// tile by the same amount so the grass lies at world y = 0.
inline constexpr float kTileTop = 0.051f;
// Height of the surface the queued buildings stand on, in world units.
inline constexpr float kQueuePlatformTop = -0.5f;

// Building of ladder type 0..7: hut, cottage, two-storey house, row houses,
// apartment block, office tower, skyscraper, landmark tower. Origin at the
// centre of the bottom face (y = 0 is the ground it stands on). Each type is
// taller than the one before and has its own outline, so types can be told
// apart without colour. Throws std::out_of_range for any other type.
std::shared_ptr<const MeshData> Building(int type);

// Size (width along x, height, depth along z) of the box that encloses
// Building(type): centred on the origin in x and z, bottom at y = 0. This is
// the box the physics collider uses. Throws std::out_of_range like Building.
glm::vec3 BuildingFootprint(int type);

// Grass slab of one tile, centred on the origin in x and z: top face at
// y = kTileTop, bevelled edge, earth sides down to y = -0.2. The alternate
// tile has a slightly different green for the checker pattern.
std::shared_ptr<const MeshData> Tile();
std::shared_ptr<const MeshData> TileAlternate();

// Wooden deck on a stone plinth beside the board, built in world
// coordinates (place it at the origin): x from -1.45 to -0.55, z from 0.5 to
// 3.5, deck top at y = kQueuePlatformTop.
std::shared_ptr<const MeshData> QueuePlatform();

// Earth and stone block under the 5 x 5 board, in world coordinates: x and z
// from -0.5 to 4.5, from y = -0.2 (just under the tiles) down to y = -0.8.
std::shared_ptr<const MeshData> BoardBase();

// Surroundings. Columns (ground, water, rock) have their origin at the centre
// of their top face and reach far down (at least 2 units) so they can rise
// out of the depths without showing a bottom; each covers 1 x 1 in x and z.
// Rock columns carry boulders that stand above their top face.
std::shared_ptr<const MeshData> GroundBlock(int variant);
std::shared_ptr<const MeshData> WaterBlock();
std::shared_ptr<const MeshData> RockBlock(int variant);

// Plants have their origin at the centre of their foot (y = 0 is the ground),
// so they stand on a column's top. Tree variants: 0 and 1 pines, 2 and 3
// round-crowned trees.
std::shared_ptr<const MeshData> Tree(int variant);
std::shared_ptr<const MeshData> Bush();

}  // namespace pz::models
