#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "content/Models.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace pz::test {

// Stands in for a game in progress on the board, as the game draws it: its
// base, the checkered tiles, the queue pier, a few buildings on the tiles
// and three in the queue.
inline SceneObject& AddSampleBoard(Scene& scene) {
    SceneObject& board = scene.CreateObject("Board");
    auto add = [&](std::shared_ptr<const MeshData> mesh, const glm::vec3& at) {
        SceneObject& part = scene.CreateObject("Part", &board);
        part.GetTransform().SetLocalPosition(at);
        part.AddComponent<MeshRenderer>().mesh = std::move(mesh);
    };
    add(models::BoardBase(), glm::vec3(0.0f));
    add(models::QueuePlatform(), glm::vec3(0.0f));
    for (int x = 0; x < 5; ++x) {
        for (int z = 0; z < 5; ++z) {
            const glm::vec3 at(static_cast<float>(x), -models::kTileTop, static_cast<float>(z));
            add((x + z) % 2 == 0 ? models::Tile() : models::TileAlternate(), at);
            if ((x * 3 + z) % 4 == 0) {
                add(models::Building((x + 2 * z) % models::kBuildingTypes), {at.x, 0.0f, at.z});
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        add(models::Building(i), {-1.0f, models::kQueuePlatformTop, 1.0f + static_cast<float>(i)});
    }
    return board;
}

}  // namespace pz::test
