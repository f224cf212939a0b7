#include "content/BoardModels.h"

#include <array>
#include <cmath>

#include "content/MeshBuilder.h"
#include "content/ModelPalette.h"
#include "content/Models.h"

namespace pz::models {

std::shared_ptr<const MeshData> BuildTile(const glm::vec4& grass) {
    using namespace palette;
    MeshBuilder b;
    const float bevelBottom = 0.03f;
    b.AddBoxMinMax({-0.5f, -0.2f, -0.5f}, {0.5f, -0.02f, 0.5f}, kEarth);
    b.AddBoxMinMax({-0.5f, -0.02f, -0.5f}, {0.5f, bevelBottom, 0.5f}, kGrassEdge);
    b.AddTaperedBox({0.0f, bevelBottom, 0.0f}, {1.0f, 1.0f}, {0.95f, 0.95f}, kTileTop - bevelBottom,
                    grass);
    return b.Build();
}

std::shared_ptr<const MeshData> BuildQueuePlatform() {
    using namespace palette;
    MeshBuilder b;
    const float x0 = -1.45f;
    const float x1 = -0.55f;
    const float z0 = 0.5f;
    const float z1 = 3.5f;
    const float deck = 0.05f;
    const float top = kQueuePlatformTop;
    // Stone plinth under the deck, narrowing downwards.
    b.AddTaperedBox({-1.0f, top - 0.55f, 2.0f}, {0.7f, 2.8f}, {0.84f, 2.94f}, 0.49f, kStone);
    // Dark bed just under the planks, seen only through the seams.
    b.AddBoxMinMax({x0 + 0.02f, top - deck - 0.03f, z0 + 0.02f},
                   {x1 - 0.02f, top - deck - 0.002f, z1 - 0.02f}, kStoneDark);
    // Planks across the pier, their seams showing the bed below; seven per
    // queue slot, so a slot's centre is a plank's middle, not a seam.
    const int planks = 21;
    const float pitch = (z1 - z0) / planks;
    const float seam = 0.012f;
    for (int i = 0; i < planks; ++i) {
        const float a = z0 + pitch * static_cast<float>(i);
        const glm::vec4& wood = (i % 3 == 0) ? kWoodLight : (i % 3 == 1 ? kWood : kWoodDark);
        b.AddBoxMinMax({x0, top - deck, a + 0.5f * seam}, {x1, top, a + pitch - 0.5f * seam}, wood);
    }
    // Corner posts.
    for (const float x : {x0 + 0.04f, x1 - 0.04f}) {
        for (const float z : {z0 + 0.04f, z1 - 0.04f}) {
            b.AddBox({x, top - deck - 0.3f, z}, {0.07f, 0.6f, 0.07f}, kWoodDark);
        }
    }
    return b.Build();
}

std::shared_ptr<const MeshData> BuildBoardBase() {
    using namespace palette;
    MeshBuilder b;
    const glm::vec3 centre(2.0f, 0.0f, 2.0f);
    // Slightly inside the tiles' edge, so the turf overhangs a little and
    // the set stones below can stand out without leaving the outline.
    b.AddBoxMinMax({-0.48f, -0.34f, -0.48f}, {4.48f, -0.2f, 4.48f}, kEarth);
    b.AddBoxMinMax({-0.47f, -0.46f, -0.47f}, {4.47f, -0.34f, 4.47f}, kEarthDark);
    b.AddTaperedBox(centre + glm::vec3(0.0f, -0.8f, 0.0f), {4.5f, 4.5f}, {4.92f, 4.92f}, 0.34f,
                    kStone);
    // A few stones set into the earth so the sides do not read as flat paint.
    const std::array<glm::vec3, 8> stones{
        glm::vec3(0.4f, -0.3f, 4.5f),   glm::vec3(2.3f, -0.4f, 4.5f),
        glm::vec3(3.6f, -0.27f, 4.5f),  glm::vec3(4.5f, -0.36f, 0.8f),
        glm::vec3(4.5f, -0.28f, 2.6f),  glm::vec3(4.5f, -0.41f, 3.9f),
        glm::vec3(1.4f, -0.33f, -0.5f), glm::vec3(-0.5f, -0.31f, 1.7f)};
    for (std::size_t i = 0; i < stones.size(); ++i) {
        const glm::vec3& s = stones[i];
        const bool onX = std::abs(std::abs(s.x - 2.0f) - 2.5f) < 1e-3f;
        const float w = 0.14f + 0.05f * static_cast<float>(i % 3);
        const glm::vec3 size = onX ? glm::vec3(0.04f, 0.07f, w) : glm::vec3(w, 0.07f, 0.04f);
        // Their outer face lies on the block's outline.
        const glm::vec3 in = onX ? glm::vec3(s.x > 2.0f ? -0.02f : 0.02f, 0.0f, 0.0f)
                                 : glm::vec3(0.0f, 0.0f, s.z > 2.0f ? -0.02f : 0.02f);
        b.AddBox(s + in, size, i % 2 == 0 ? kStone : kStoneDark);
    }
    return b.Build();
}

}  // namespace pz::models
