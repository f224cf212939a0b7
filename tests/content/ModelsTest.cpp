/*
 * Tests the models by measuring their finished geometry. AllMeshes pairs each model with a name,
 * and the parameterized tests run each pair through the same checks for winding, closed surfaces,
 * colour range and sharing. The later tests look at one family at a time: building heights,
 * footprints and outlines, the fit of tiles, pier and base, and the columns and plants around the
 * board. They read sizes from the bounds and find standing surfaces with HeightAt, so moving a
 * model's vertices can fail a test even when the mesh stays valid.
 */
#include "content/Models.h"

#include <cmath>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/MeshChecks.h"

namespace pz {
namespace {

using meshcheck::BoundsOf;
using meshcheck::HeightAt;
using meshcheck::IsClosed;
using meshcheck::IsValidFlatShaded;
using meshcheck::SignedVolume;

// Holds a function instead of a finished mesh, so listing the models builds none of them. The
// work, and any exception from it, then happens inside the test that calls make, which can also
// call it twice.
struct NamedMesh {
    std::string name;
    std::function<std::shared_ptr<const MeshData>()> make;
};

// Test names and failure messages show the mesh, not the struct's bytes.
void PrintTo(const NamedMesh& mesh, std::ostream* os) {
    *os << mesh.name;
}

// A model must be listed here to get the checks of EveryMeshTest. The names end up in test names,
// so they must be unique and made of letters and digits.
std::vector<NamedMesh> AllMeshes() {
    std::vector<NamedMesh> all;
    for (int t = 0; t < models::kBuildingTypes; ++t) {
        // The number is captured by value because the lambda runs long after the loop variable is
        // gone.
        all.push_back({"Building" + std::to_string(t), [t] { return models::Building(t); }});
    }
    all.push_back({"Tile", [] { return models::Tile(); }});
    all.push_back({"TileAlternate", [] { return models::TileAlternate(); }});
    all.push_back({"QueuePlatform", [] { return models::QueuePlatform(); }});
    all.push_back({"BoardBase", [] { return models::BoardBase(); }});
    all.push_back({"WaterBlock", [] { return models::WaterBlock(); }});
    all.push_back({"Bush", [] { return models::Bush(); }});
    for (int v = 0; v < models::kGroundVariants; ++v) {
        all.push_back({"GroundBlock" + std::to_string(v), [v] { return models::GroundBlock(v); }});
    }
    for (int v = 0; v < models::kRockVariants; ++v) {
        all.push_back({"RockBlock" + std::to_string(v), [v] { return models::RockBlock(v); }});
    }
    for (int v = 0; v < models::kTreeVariants; ++v) {
        all.push_back({"Tree" + std::to_string(v), [v] { return models::Tree(v); }});
    }
    return all;
}

class EveryMeshTest : public ::testing::TestWithParam<NamedMesh> {};

// Back-face culling and lighting rely on this for every model: valid
// indices, unit normals that agree with counter-clockwise winding, no
// slivers, and surfaces that are closed and face outwards.
TEST_P(EveryMeshTest, IsCleanClosedOutwardGeometry) {
    const auto mesh = GetParam().make();
    // This has to stop the test, since the lines below dereference the mesh.
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(IsValidFlatShaded(*mesh));
    EXPECT_TRUE(IsClosed(*mesh));
    // A solid turned completely inside out still passes the two checks above if its normals are
    // flipped too. Only the sign of the volume tells it apart.
    EXPECT_GT(SignedVolume(*mesh), 0.0);
    for (const Vertex& v : mesh->vertices) {
        for (int c = 0; c < 4; ++c) {
            // ASSERT ends the test at the first bad vertex, where EXPECT would report every one of
            // them.
            ASSERT_GE(v.color[c], 0.0f);
            ASSERT_LE(v.color[c], 1.0f);
        }
        ASSERT_EQ(v.color.a, 1.0f);  // transparency is the scene's call, by tint
    }
}

TEST_P(EveryMeshTest, IsBuiltOnceAndShared) {
    // This compares the pointers, not the contents. Both are held during the comparison, so a mesh
    // built anew for the second call could not turn up at the same address.
    EXPECT_EQ(GetParam().make(), GetParam().make());
}

INSTANTIATE_TEST_SUITE_P(Models, EveryMeshTest, ::testing::ValuesIn(AllMeshes()),
                         [](const ::testing::TestParamInfo<NamedMesh>& info) {
                             // Replaces the default running number, so a test reads like
                             // Models/EveryMeshTest.IsBuiltOnceAndShared/Tile.
                             return info.param.name;
                         });

// --- Buildings ---------------------------------------------------------------

TEST(BuildingModelsTest, HeightsClimbTheLadderFromHutToTower) {
    // Starting from 0 makes the first type prove itself too: it must be more than 0.1 high, and
    // each later one more than 0.1 above the type before it.
    float previous = 0.0f;
    for (int t = 0; t < models::kBuildingTypes; ++t) {
        const float height = BoundsOf(*models::Building(t)).max.y;
        EXPECT_GT(height, previous + 0.1f) << "type " << t << " is not clearly taller";
        previous = height;
    }
    EXPECT_NEAR(BoundsOf(*models::Building(0)).max.y, 0.25f, 0.05f);
    EXPECT_NEAR(BoundsOf(*models::Building(models::kBuildingTypes - 1)).max.y, 1.9f, 0.05f);
}

// The collider box encloses the model tightly and stands on the ground, and
// the model fits its tile with a margin.
TEST(BuildingModelsTest, FootprintMatchesTheModelAndFitsTheTile) {
    for (int t = 0; t < models::kBuildingTypes; ++t) {
        SCOPED_TRACE("type " + std::to_string(t));
        const auto bounds = BoundsOf(*models::Building(t));
        const glm::vec3 box = models::BuildingFootprint(t);
        // A tile is 1 wide, so a width of 0.8 leaves at least 0.1 free on each side.
        EXPECT_LE(box.x, 0.8f);
        EXPECT_LE(box.z, 0.8f);
        EXPECT_NEAR(bounds.min.y, 0.0f, 1e-4f);
        EXPECT_NEAR(bounds.max.y, box.y, 1e-4f);
        // Inside the box, and touching it on at least one side per axis.
        EXPECT_GE(bounds.min.x, -0.5f * box.x - 1e-5f);
        EXPECT_LE(bounds.max.x, 0.5f * box.x + 1e-5f);
        EXPECT_GE(bounds.min.z, -0.5f * box.z - 1e-5f);
        EXPECT_LE(bounds.max.z, 0.5f * box.z + 1e-5f);
        // The side that reaches further from the origin must touch the box. With a box 0.8 wide,
        // one side has to reach 0.4 while the other may stop a little short.
        EXPECT_NEAR(std::max(-bounds.min.x, bounds.max.x), 0.5f * box.x, 1e-5f);
        EXPECT_NEAR(std::max(-bounds.min.z, bounds.max.z), 0.5f * box.z, 1e-5f);
        // Centred, so the collider placed on the building's origin covers it.
        EXPECT_NEAR(bounds.min.x + bounds.max.x, 0.0f, 0.06f);
        // Min plus max is twice the offset of the middle, so 0.06 lets the middle sit 0.03 off the
        // origin. Sides at -0.37 and 0.40, for example, sum to 0.03 and pass.
        EXPECT_NEAR(bounds.min.z + bounds.max.z, 0.0f, 0.06f);
    }
}

// How wide the building is along x and along z at a given fraction of its
// height, as a share of its widest point: the outline a player sees from the
// side, independent of colour and size. Widths along x come first, then z.
std::vector<float> OutlineProfile(const MeshData& mesh, int samples) {
    const auto bounds = BoundsOf(mesh);
    // One divisor serves both axes, so a building that is long in x and narrow in z keeps that
    // proportion in its profile. It is the largest distance from the vertical axis, which makes
    // the entries shares between 0 and 1.
    const float widest = std::max({-bounds.min.x, bounds.max.x, -bounds.min.z, bounds.max.z});
    std::vector<float> profile(2 * static_cast<std::size_t>(samples), 0.0f);
    for (int s = 0; s < samples; ++s) {
        // Samples sit in the middle of equal bands, assuming the model stands on y = 0. With
        // height 1.6 and 16 samples they fall at 0.05, 0.15 and so on up to 1.55, which keeps them
        // off the flat base and the very top.
        const float y = bounds.max.y * (static_cast<float>(s) + 0.5f) / samples;
        float& alongX = profile[s];
        float& alongZ = profile[samples + s];
        for (std::size_t t = 0; t < meshcheck::TriangleCount(mesh); ++t) {
            const auto corners = meshcheck::Corners(mesh, t);
            // Looking at edges is enough: a level plane cuts a triangle in a straight segment
            // whose ends lie on the edges, and the distance from the axis is greatest at one of
            // those ends.
            for (int k = 0; k < 3; ++k) {
                const glm::vec3& a = corners[k];
                const glm::vec3& b = corners[(k + 1) % 3];
                // A positive product means both ends lie on the same side of the level, so the
                // edge does not cross it. Level edges are skipped because the interpolation below
                // would divide by zero.
                if ((a.y - y) * (b.y - y) > 0.0f || a.y == b.y) {
                    continue;
                }
                // Finds the crossing point by its share of the edge's rise. An edge from y = 0 to
                // 0.4 meets the level 0.1 a quarter of the way along.
                const glm::vec3 p = a + (b - a) * ((y - a.y) / (b.y - a.y));
                alongX = std::max(alongX, std::abs(p.x) / widest);
                alongZ = std::max(alongZ, std::abs(p.z) / widest);
            }
        }
    }
    return profile;
}

// Colour-blind players tell the types apart by shape: no two types share a
// collider box, and no outline is merely a stretched copy of another.
TEST(BuildingModelsTest, EveryTypeHasItsOwnSilhouette) {
    constexpr int kSamples = 16;
    std::vector<std::vector<float>> profiles;
    for (int t = 0; t < models::kBuildingTypes; ++t) {
        profiles.push_back(OutlineProfile(*models::Building(t), kSamples));
    }
    for (int a = 0; a < models::kBuildingTypes; ++a) {
        for (int b = a + 1; b < models::kBuildingTypes; ++b) {
            const glm::vec3 boxA = models::BuildingFootprint(a);
            const glm::vec3 boxB = models::BuildingFootprint(b);
            const glm::vec3 gap = glm::abs(boxA - boxB);
            // One axis with a difference above 0.02 is enough to tell two boxes apart.
            EXPECT_GT(std::max({gap.x, gap.y, gap.z}), 0.02f) << a << " vs " << b;
            float difference = 0.0f;
            for (std::size_t s = 0; s < profiles[a].size(); ++s) {
                // Adds up to the mean difference over the 32 entries, 16 per axis. Outlines that
                // are 0.2 apart in half of them score 0.1 and pass; a copy scaled only in overall
                // size or in height scores about 0.
                difference += std::abs(profiles[a][s] - profiles[b][s]) / profiles[a].size();
            }
            EXPECT_GT(difference, 0.05f) << "outlines of " << a << " and " << b << " are alike";
        }
    }
}

TEST(BuildingModelsTest, UnknownTypesAreRefusedWithTheirNumber) {
    // Covers the value just below the range, the first one above it and one far outside.
    for (const int type : {-1, models::kBuildingTypes, 1000}) {
        // EXPECT_THROW alone would not show the message, which must contain the refused number, so
        // the exception is caught by hand.
        try {
            models::Building(type);
            ADD_FAILURE() << "type " << type << " was accepted";
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find(std::to_string(type)), std::string::npos)
                << e.what();
        }
        EXPECT_THROW(models::BuildingFootprint(type), std::out_of_range);
    }
}

// --- Board pieces --------------------------------------------------------------

TEST(BoardModelsTest, TilesAreFullSlabsWithTheirTopAtTheGrassLine) {
    for (const auto& tile : {models::Tile(), models::TileAlternate()}) {
        const auto bounds = BoundsOf(*tile);
        EXPECT_FLOAT_EQ(bounds.max.y, models::kTileTop);
        EXPECT_FLOAT_EQ(models::kTileTop, 0.051f);
        // The preview places tiles at -kTileTop, so their tops lie at y = 0 and this bottom ends
        // at -0.201 or lower. That reaches the top of the board base at -0.2 and leaves no slit
        // between them.
        EXPECT_LE(bounds.min.y, -0.15f);
        EXPECT_FLOAT_EQ(bounds.min.x, -0.5f);
        EXPECT_FLOAT_EQ(bounds.max.x, 0.5f);
        EXPECT_FLOAT_EQ(bounds.min.z, -0.5f);
        EXPECT_FLOAT_EQ(bounds.max.z, 0.5f);
        // A building dropped anywhere but the bevelled rim lands on the top.
        for (const glm::vec2 p :
             {glm::vec2(0.0f), glm::vec2(0.4f, -0.4f), glm::vec2(-0.3f, 0.2f)}) {
            // The second coordinate of the point is the world's z. If no upward face lies there,
            // the fallback of -1 fails the comparison.
            EXPECT_NEAR(HeightAt(*tile, p.x, p.y).value_or(-1.0f), models::kTileTop, 1e-6f);
        }
    }
    // The checker needs two different greens.
    EXPECT_NE(models::Tile()->vertices.back().color,
              models::TileAlternate()->vertices.back().color);
}

TEST(BoardModelsTest, QueuePlatformCarriesTheQueueAtItsTop) {
    const auto& pier = *models::QueuePlatform();
    const auto bounds = BoundsOf(pier);
    EXPECT_FLOAT_EQ(bounds.max.y, -0.5f);
    EXPECT_FLOAT_EQ(models::kQueuePlatformTop, -0.5f);
    // The pier is 0.9 wide around x = -1, and its length from z = 0.5 to 3.5 gives each of three
    // buildings one unit, centred on 1, 2 and 3.
    EXPECT_NEAR(bounds.min.x, -1.45f, 0.01f);
    EXPECT_NEAR(bounds.max.x, -0.55f, 0.01f);
    EXPECT_NEAR(bounds.min.z, 0.5f, 0.01f);
    EXPECT_NEAR(bounds.max.z, 3.5f, 0.01f);
    // Where each of the three queued buildings stands, and under its corners.
    for (const float z : {1.0f, 2.0f, 3.0f}) {
        for (const glm::vec2 d :
             {glm::vec2(0.0f), glm::vec2(0.3f, 0.3f), glm::vec2(-0.3f, -0.25f)}) {
            // The fallback must differ from the expected -0.5, or a hole in the deck would pass
            // unnoticed.
            EXPECT_FLOAT_EQ(HeightAt(pier, -1.0f + d.x, z + d.y).value_or(0.0f), -0.5f)
                << "at z " << z + d.y;
        }
    }
}

TEST(BoardModelsTest, BoardBaseFillsTheSpaceUnderTheTiles) {
    const auto& base = *models::BoardBase();
    const auto bounds = BoundsOf(base);
    EXPECT_FLOAT_EQ(bounds.max.y, -0.2f);
    EXPECT_NEAR(bounds.min.y, -0.8f, 1e-5f);
    // Tiles centred on 0 to 4 cover -0.5 to 4.5 on both axes. The base may not stick out beyond
    // that, but the checks further down let it stay up to 0.03 inside.
    EXPECT_GE(bounds.min.x, -0.5f - 1e-5f);
    EXPECT_LE(bounds.max.x, 4.5f + 1e-5f);
    EXPECT_GE(bounds.min.z, -0.5f - 1e-5f);
    EXPECT_LE(bounds.max.z, 4.5f + 1e-5f);
    EXPECT_NEAR(bounds.min.x, -0.5f, 0.03f);
    EXPECT_NEAR(bounds.max.z, 4.5f, 0.03f);
    for (const glm::vec2 p : {glm::vec2(0.0f), glm::vec2(4.0f), glm::vec2(2.0f, 3.0f)}) {
        EXPECT_FLOAT_EQ(HeightAt(base, p.x, p.y).value_or(0.0f), -0.2f);
    }
}

// --- Surroundings --------------------------------------------------------------

// Columns hang from their top face and are deep enough to rise from below.
TEST(EnvironmentModelsTest, ColumnsHangFromTheirTopFace) {
    std::vector<NamedMesh> columns{{"water", [] { return models::WaterBlock(); }}};
    for (int v = 0; v < models::kGroundVariants; ++v) {
        columns.push_back({"ground " + std::to_string(v), [v] { return models::GroundBlock(v); }});
    }
    for (int v = 0; v < models::kRockVariants; ++v) {
        columns.push_back({"rock " + std::to_string(v), [v] { return models::RockBlock(v); }});
    }
    for (const NamedMesh& column : columns) {
        SCOPED_TRACE(column.name);
        const auto mesh = column.make();
        const auto bounds = BoundsOf(*mesh);
        EXPECT_LE(bounds.min.y, -2.0f);
        // A column fills its whole cell, so neighbours placed one unit apart meet without a gap.
        EXPECT_FLOAT_EQ(bounds.min.x, -0.5f);
        EXPECT_FLOAT_EQ(bounds.max.x, 0.5f);
        EXPECT_FLOAT_EQ(bounds.min.z, -0.5f);
        EXPECT_FLOAT_EQ(bounds.max.z, 0.5f);
        // Near a corner, clear of any boulder, the top face is at y = 0.
        EXPECT_NEAR(HeightAt(*mesh, -0.4f, -0.4f).value_or(-1.0f), 0.0f, 1e-6f);
    }
    // These two must have nothing above their top face. For the other columns the loop only looks
    // at the height near one corner, so parts that rise higher elsewhere are allowed.
    EXPECT_FLOAT_EQ(BoundsOf(*models::GroundBlock(0)).max.y, 0.0f);
    EXPECT_FLOAT_EQ(BoundsOf(*models::WaterBlock()).max.y, 0.0f);
}

TEST(EnvironmentModelsTest, PlantsStandOnTheirFootWithinOneColumn) {
    std::vector<std::shared_ptr<const MeshData>> plants{models::Bush()};
    for (int v = 0; v < models::kTreeVariants; ++v) {
        plants.push_back(models::Tree(v));
    }
    for (std::size_t i = 0; i < plants.size(); ++i) {
        // Number 0 is the bush and the trees follow, so "plant 3" is Tree(2).
        SCOPED_TRACE("plant " + std::to_string(i));
        const auto bounds = BoundsOf(*plants[i]);
        EXPECT_NEAR(bounds.min.y, 0.0f, 1e-5f);
        EXPECT_GT(bounds.max.y, 0.15f);
        // This is the furthest reach from the vertical axis, and below 0.5 it stays inside a
        // column one unit wide.
        EXPECT_LT(std::max({-bounds.min.x, bounds.max.x, -bounds.min.z, bounds.max.z}), 0.5f);
    }
}

// Compares positions and colours exactly and in vertex order, leaving out normals and indices.
// Variants that differ only in colour therefore count as different looks.
bool SameGeometry(const MeshData& a, const MeshData& b) {
    if (a.vertices.size() != b.vertices.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
        if (a.vertices[i].position != b.vertices[i].position ||
            a.vertices[i].color != b.vertices[i].color) {
            return false;
        }
    }
    return true;
}

TEST(EnvironmentModelsTest, AnyVariantNumberPicksOneOfTheLooks) {
    struct Family {
        std::string name;
        int count;
        std::function<std::shared_ptr<const MeshData>(int)> make;
    };
    const std::vector<Family> families{
        {"ground", models::kGroundVariants, models::GroundBlock},
        {"rock", models::kRockVariants, models::RockBlock},
        {"tree", models::kTreeVariants, models::Tree},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        for (int v = 0; v < f.count; ++v) {
            // Starting at v + 1 compares each pair once and never a variant with itself.
            for (int w = v + 1; w < f.count; ++w) {
                EXPECT_FALSE(SameGeometry(*f.make(v), *f.make(w)))
                    << v << " and " << w << " look the same";
            }
            EXPECT_EQ(f.make(v + f.count), f.make(v));
            // Numbers wrap around in both directions and must return the very same mesh. With
            // three variants, -1 has to give variant 2, while the plain C++ remainder of -1 by 3
            // is -1. Negative numbers do occur: the preview asks for Tree(x + z), which is -4 at x
            // = -3, z = -1.
            EXPECT_EQ(f.make(v - f.count), f.make(v));
        }
        EXPECT_EQ(f.make(-1), f.make(f.count - 1));
    }
}

}  // namespace
}  // namespace pz
