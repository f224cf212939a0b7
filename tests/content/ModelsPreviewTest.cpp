// Renders the models the way the game shows them (isometric, orthographic)
// and keeps the pictures in /tmp for a look by eye.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "content/Models.h"
#include "platform/render/ImageIo.h"
#include "support/GlStudioSuite.h"

namespace pz {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

glm::mat4 At(const glm::vec3& position) {
    return glm::translate(glm::mat4(1.0f), position);
}
glm::mat4 At(int x, float y, int z) {
    return At({static_cast<float>(x), y, static_cast<float>(z)});
}

// Looks down on `target` from the isometric direction, `halfHeight` world
// units from the centre of the picture to its top.
void SetIsometricCamera(RenderFrame& frame, const glm::vec3& target, float halfHeight) {
    const glm::vec3 direction = glm::normalize(glm::vec3(1.0f, 1.0f, 1.0f));
    frame.cameraPosition = target + direction * 30.0f;
    frame.view = glm::lookAt(frame.cameraPosition, target, glm::vec3(0, 1, 0));
    const float aspect = static_cast<float>(frame.width) / static_cast<float>(frame.height);
    frame.projection = glm::ortho(-halfHeight * aspect, halfHeight * aspect, -halfHeight,
                                  halfHeight, 0.1f, 100.0f);
}

glm::ivec2 Project(const RenderFrame& frame, const glm::vec3& world) {
    const glm::vec4 clip = frame.projection * frame.view * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(frame.width)),
            static_cast<int>((0.5f - ndc.y * 0.5f) * static_cast<float>(frame.height))};
}

glm::vec3 PixelAt(const Image& image, glm::ivec2 p) {
    const std::size_t i = (static_cast<std::size_t>(p.y) * static_cast<std::size_t>(image.width) +
                           static_cast<std::size_t>(p.x)) *
                          4;
    return glm::vec3(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]) / 255.0f;
}

std::shared_ptr<const MeshData> CheckerTile(int x, int z) {
    return (x + z) % 2 == 0 ? models::Tile() : models::TileAlternate();
}

class GuiModelsPreview : public test::GlStudioSuite<kWidth, kHeight> {
  protected:
    static RenderFrame NewFrame() {
        RenderFrame frame;
        frame.width = kWidth;
        frame.height = kHeight;
        frame.clearColor = {0.62f, 0.8f, 0.92f, 1.0f};
        return frame;
    }

    static void Save(const Image& image, const std::string& path) {
        std::string error;
        ASSERT_TRUE(SavePng(path, image, &error)) << path << ": " << error;
    }
};

// Where type `t` stands in the pictures of the ladder: a diagonal of tiles
// touching at their corners, which the isometric camera shows as a level row.
glm::vec3 RowPosition(int t) {
    return {static_cast<float>(t), 0.0f, -static_cast<float>(t)};
}

// The whole ladder side by side, each type on its own tile.
TEST_F(GuiModelsPreview, AllBuildingsInARow) {
    RenderFrame frame = NewFrame();
    SetIsometricCamera(
        frame,
        RowPosition(0) + 0.5f * (RowPosition(7) - RowPosition(0)) + glm::vec3(0.0f, 0.8f, 0.0f),
        3.2f);
    for (int t = 0; t < models::kBuildingTypes; ++t) {
        frame.meshes.push_back(
            {CheckerTile(t, 0), At(RowPosition(t) - glm::vec3(0.0f, models::kTileTop, 0.0f))});
        frame.meshes.push_back({models::Building(t), At(RowPosition(t))});
    }
    const Image image = Render(frame);
    Save(image, "/tmp/plazora-models.png");
    // Every building shows where it stands, in front of the sky.
    const glm::vec3 sky(frame.clearColor);
    for (int t = 0; t < models::kBuildingTypes; ++t) {
        const float middle = 0.5f * models::BuildingFootprint(t).y;
        const glm::vec3 seen =
            PixelAt(image, Project(frame, RowPosition(t) + glm::vec3(0.0f, middle, 0.0f)));
        EXPECT_GT(glm::length(seen - sky), 0.1f) << "type " << t << " is not drawn";
    }
}

// A closer look in two rows, the small types in front, for the details.
TEST_F(GuiModelsPreview, BuildingsCloseUp) {
    RenderFrame frame = NewFrame();
    const glm::vec3 back(-1.2f, 0.0f, -1.2f);
    SetIsometricCamera(frame, glm::vec3(1.5f, 0.9f, -1.5f) + 0.5f * back, 1.9f);
    for (int t = 0; t < models::kBuildingTypes; ++t) {
        const glm::vec3 p = RowPosition(t % 4) + (t < 4 ? glm::vec3(0.0f) : back);
        frame.meshes.push_back(
            {CheckerTile(t, t / 4), At(p - glm::vec3(0.0f, models::kTileTop, 0.0f))});
        frame.meshes.push_back({models::Building(t), At(p)});
    }
    Save(Render(frame), "/tmp/plazora-models-close.png");
}

// The board as a game shows it: checkered tiles on their base, the queue
// pier with three buildings, and surroundings of every kind.
TEST_F(GuiModelsPreview, BoardWithQueueAndSurroundings) {
    RenderFrame frame = NewFrame();
    SetIsometricCamera(frame, {1.6f, -0.3f, 2.0f}, 4.2f);
    frame.meshes.push_back({models::BoardBase(), glm::mat4(1.0f)});
    frame.meshes.push_back({models::QueuePlatform(), glm::mat4(1.0f)});
    for (int x = 0; x < 5; ++x) {
        for (int z = 0; z < 5; ++z) {
            frame.meshes.push_back({CheckerTile(x, z), At(x, -models::kTileTop, z)});
        }
    }
    const int placed[5][5] = {{0, -1, 1, 2, -1},
                              {3, 0, -1, 4, 1},
                              {-1, 5, 2, -1, 6},
                              {7, -1, 0, 3, -1},
                              {1, 2, -1, 5, 0}};
    for (int x = 0; x < 5; ++x) {
        for (int z = 0; z < 5; ++z) {
            if (placed[x][z] >= 0) {
                frame.meshes.push_back({models::Building(placed[x][z]), At(x, 0.0f, z)});
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        frame.meshes.push_back(
            {models::Building(i), At({-1.0f, models::kQueuePlatformTop, 1.0f + i})});
    }
    // A ring of surroundings around the board, somewhat lower than it.
    int n = 0;
    for (int x = -3; x <= 7; ++x) {
        for (int z = -3; z <= 7; ++z) {
            const bool board = x >= -1 && x <= 5 && z >= -1 && z <= 5;
            if (board) {
                continue;
            }
            ++n;
            const float top = -0.6f - 0.15f * static_cast<float>((x * 7 + z * 3) % 4);
            const int kind = (x * 5 + z * 11 + 40) % 9;
            if (kind == 0) {
                frame.meshes.push_back({models::WaterBlock(), At(x, top - 0.1f, z)});
            } else if (kind == 1) {
                frame.meshes.push_back({models::RockBlock(n), At(x, top, z)});
            } else {
                frame.meshes.push_back({models::GroundBlock(n), At(x, top, z)});
                if (kind >= 5) {
                    frame.meshes.push_back({models::Tree(x + z), At(x, top, z)});
                } else if (kind == 4) {
                    frame.meshes.push_back({models::Bush(), At(x, top, z)});
                }
            }
        }
    }
    const Image image = Render(frame);
    Save(image, "/tmp/plazora-models-board.png");
    const glm::vec3 sky(frame.clearColor);
    const glm::vec3 pier = PixelAt(image, Project(frame, {-1.0f, -0.5f, 1.5f}));
    EXPECT_GT(glm::length(pier - sky), 0.1f) << "the queue pier is not drawn";
    const glm::vec3 base = PixelAt(image, Project(frame, {4.5f, -0.5f, 2.0f}));
    EXPECT_GT(glm::length(base - sky), 0.1f) << "the board base is not drawn";
}

}  // namespace
}  // namespace pz
