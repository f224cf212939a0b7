/*
 * Builds the meshes of the ground, rock and water columns and of the plants from simple coloured
 * solids. Columns cover one unit square centred on the origin and reach down from y = 0, while
 * plants stand on y = 0 and grow upwards. The functions with a variant add to the caller's
 * builder; the other two use a builder of their own and return the finished mesh.
 */
#include "content/SurroundingModels.h"

#include <array>

#include "content/ModelPalette.h"
#include "content/Models.h"

namespace pz::models {

void BuildGroundColumn(MeshBuilder& b, std::size_t variant) {
    using namespace palette;
    struct Look {
        float depth;
        glm::vec4 grass;
        glm::vec4 earth;
    };
    // Has one entry for each variant; an entry without a Look of its own would be zeroed and give
    // a column of depth 0.
    const std::array<Look, kGroundVariants> looks{Look{2.0f, kGrass, kEarth},
                                                  Look{2.4f, Rgb(0x9BCF5F), Rgb(0xA57B55)},
                                                  Look{2.8f, kGrassAlt, kEarthDark}};
    // The index is not checked here, so the variant must be below kGroundVariants.
    const Look& look = looks[variant];
    // The layers meet exactly: earth up to -0.09, the edge up to -0.03, then a 0.03 high cap that
    // ends at 0. The cap narrows from 1.0 to 0.95, so columns one unit apart show a groove 0.05
    // wide between their tops.
    b.AddBoxMinMax({-0.5f, -look.depth, -0.5f}, {0.5f, -0.09f, 0.5f}, look.earth);
    b.AddBoxMinMax({-0.5f, -0.09f, -0.5f}, {0.5f, -0.03f, 0.5f}, kGrassEdge);
    b.AddTaperedBox({0.0f, -0.03f, 0.0f}, {1.0f, 1.0f}, {0.95f, 0.95f}, 0.03f, look.grass);
}

void BuildRockColumn(MeshBuilder& b, std::size_t variant) {
    using namespace palette;
    // Variant 2 uses the other variants' body colour for its top, above a darker body.
    const glm::vec4 body = variant == 2 ? kRockDark : kRock;
    const glm::vec4 top = variant == 2 ? kRock : Rgb(0xBAB7AF);
    b.AddBoxMinMax({-0.5f, -2.4f, -0.5f}, {0.5f, -0.06f, 0.5f}, body);
    b.AddTaperedBox({0.0f, -0.06f, 0.0f}, {1.0f, 1.0f}, {0.9f, 0.9f}, 0.06f, top);
    // Variants without a branch here stay bare.
    if (variant == 1) {
        b.Push();
        b.Translate({0.12f, 0.06f, -0.08f});
        b.RotateY(0.4f);
        // The radius of 0.22 becomes a half-height of 0.22 * 0.8 = 0.176 about y = 0.06, so the
        // boulder is partly sunk in the column.
        b.Scale({1.2f, 0.8f, 1.0f});
        b.AddSphere({0.0f, 0.0f, 0.0f}, 0.22f, 6, 3, kRockDark);
        b.Pop();
    } else if (variant == 2) {
        b.Push();
        b.Translate({-0.18f, 0.04f, 0.12f});
        b.RotateY(1.1f);
        b.AddSphere({0.0f, 0.0f, 0.0f}, 0.16f, 5, 3, Rgb(0xC2BEB4));
        b.Pop();
        // A fresh Push after the Pop keeps the first boulder's move and turn out of the second.
        b.Push();
        b.Translate({0.2f, 0.02f, -0.16f});
        b.RotateY(0.3f);
        b.Scale({1.0f, 0.7f, 1.2f});
        b.AddSphere({0.0f, 0.0f, 0.0f}, 0.12f, 5, 3, kRock);
        b.Pop();
    }
}

void BuildTree(MeshBuilder& b, std::size_t variant) {
    using namespace palette;
    switch (variant) {
        case 0:  // stout pine
            b.AddPrism({0.0f, 0.0f, 0.0f}, 0.045f, 0.14f, 6, kBark);
            // Each cone starts below the tip of the one before, so no gap shows: the first spans
            // 0.1 to 0.38, the second starts at 0.26.
            b.AddCone({0.0f, 0.1f, 0.0f}, 0.26f, 0.28f, 7, kPineDark);
            b.AddCone({0.0f, 0.26f, 0.0f}, 0.2f, 0.24f, 7, kPine, 0.3f);
            b.AddCone({0.0f, 0.4f, 0.0f}, 0.13f, 0.2f, 7, kPine, 0.6f);
            break;
        case 1:  // tall slim pine
            b.AddPrism({0.0f, 0.0f, 0.0f}, 0.04f, 0.16f, 6, kBark);
            for (int i = 0; i < 4; ++i) {
                const float f = static_cast<float>(i);
                // Tiers rise by 0.16 but are 0.24 high, so neighbours overlap by 0.08. The last
                // one, i = 3, starts at 0.6 with radius 0.095.
                b.AddCone({0.0f, 0.12f + 0.16f * f, 0.0f}, 0.2f - 0.035f * f, 0.24f, 7,
                          i % 2 == 0 ? kPineDark : kPine, 0.4f * f);
            }
            break;
        case 2:  // round tree
            b.AddFrustum({0.0f, 0.0f, 0.0f}, 0.055f, 0.04f, 0.26f, 6, kBark);
            // The crown's underside is at 0.42 - 0.24 = 0.18, below the trunk's top at 0.26, so
            // the two join.
            b.AddSphere({0.0f, 0.42f, 0.0f}, 0.24f, 8, 5, kLeaf);
            break;
        default:  // orchard tree with a lumpy crown
            b.AddFrustum({0.0f, 0.0f, 0.0f}, 0.05f, 0.035f, 0.22f, 6, kBark);
            b.AddSphere({0.0f, 0.36f, 0.0f}, 0.19f, 7, 4, kLeafLight);
            b.AddSphere({0.1f, 0.3f, 0.06f}, 0.12f, 6, 4, kLeaf);
            b.AddSphere({-0.08f, 0.44f, -0.05f}, 0.12f, 6, 4, kLeaf);
            break;
    }
}

std::shared_ptr<const MeshData> BuildWaterColumn() {
    MeshBuilder b;
    b.AddBoxMinMax({-0.5f, -2.0f, -0.5f}, {0.5f, -0.06f, 0.5f}, palette::kWaterDeep);
    b.AddBoxMinMax({-0.5f, -0.06f, -0.5f}, {0.5f, 0.0f, 0.5f}, palette::kWater);
    return b.Build();
}

std::shared_ptr<const MeshData> BuildBush() {
    using namespace palette;
    MeshBuilder b;
    // For all three spheres the centre's height equals the radius, so each just touches the
    // ground.
    b.AddSphere({0.0f, 0.14f, 0.0f}, 0.14f, 7, 4, kBush);
    b.AddSphere({0.12f, 0.1f, 0.06f}, 0.1f, 6, 4, kLeaf);
    b.AddSphere({-0.1f, 0.09f, -0.05f}, 0.09f, 6, 4, kLeaf);
    return b.Build();
}

}  // namespace pz::models
