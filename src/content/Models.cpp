/*
 * Builds the game's meshes from recipes that stack primitives on a MeshBuilder, and keeps each
 * finished mesh in a function-local static. The first request for a building runs all the building
 * recipes together and measures each result, so mesh and footprint come from the same vertices;
 * ground, rocks and trees are likewise built as a whole set of variants, the single pieces one by
 * one. Later calls only hand out the stored shared pointers. Building types are checked against
 * their range, while variant numbers are wrapped into theirs.
 */
#include "content/Models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "content/BoardModels.h"
#include "content/BuildingParts.h"
#include "content/MeshBuilder.h"
#include "content/ModelPalette.h"
#include "content/SurroundingModels.h"

namespace pz::models {

namespace {

// --- Buildings -------------------------------------------------------------

// 0: round hut with a thatched cone.
void BuildHut(MeshBuilder& b) {
    using namespace palette;
    const float eighth = kPi / 8.0f;  // turns the octagon so a flat wall faces each axis
    b.AddPrism({0.0f, 0.0f, 0.0f}, 0.175f, 0.025f, 8, kStoneDark, eighth);
    b.AddPrism({0.0f, 0.0f, 0.0f}, 0.155f, 0.13f, 8, kMud, eighth);
    // The radius reaches to the octagon's corners, while the door stands on a flat wall, which is
    // nearer to the axis: 0.155 * cos(22.5 degrees) is about 0.143. With the plain radius the door
    // would float in front of the wall.
    const float wall = 0.155f * std::cos(eighth);
    AddDoor(b, 0.0f, 0.025f, wall, {0.055f, 0.085f});
    AddPanesAround(b, 0.155f, 8, eighth, 0.085f, {0.035f, 0.035f}, kPane, 2);
    // The rim runs from 0.115, just below the wall's top at 0.155, up to 0.133, where its top
    // radius of 0.2 equals the cone's base radius, so rim and cone meet without a step.
    b.AddFrustum({0.0f, 0.115f, 0.0f}, 0.215f, 0.2f, 0.018f, 8, kThatchDark, eighth);
    b.AddCone({0.0f, 0.133f, 0.0f}, 0.2f, 0.13f, 8, kThatch, eighth);
    // At y = 0.25 the cone is still 0.02 wide in radius, a little more than the knob's 0.018, so
    // the knob grows out of the thatch and covers the tip at 0.263.
    b.AddPrism({0.0f, 0.25f, 0.0f}, 0.018f, 0.03f, 6, kThatchDark);
}

// 1: cottage with a gabled roof, ridge along x.
void BuildCottage(MeshBuilder& b) {
    using namespace palette;
    // The walls begin where the plinth ends, at y = 0.03. Windows and door take their wall planes
    // from `min` and `max` and follow a change of size; the roof's length 0.4 and span 0.3 repeat
    // the wall's width and depth as plain numbers and have to be changed along with them.
    const glm::vec3 min(-0.2f, 0.03f, -0.15f);
    const glm::vec3 max(0.2f, 0.22f, 0.15f);
    b.AddBoxMinMax({-0.215f, 0.0f, -0.165f}, {0.215f, 0.03f, 0.165f}, kStone);
    b.AddBoxMinMax(min, max, kCream);
    AddDoor(b, 0.0f, 0.03f, max.z, {0.06f, 0.11f});
    for (const float x : {-0.12f, 0.12f}) {
        AddWindow(b, {x, 0.125f, max.z}, 2, {0.055f, 0.055f}, kPane);
        AddWindow(b, {x, 0.125f, min.z}, 2, {0.055f, 0.055f}, kPane);
    }
    AddWindow(b, {max.x, 0.125f, 0.0f}, 0, {0.055f, 0.055f}, kPane);
    AddWindow(b, {min.x, 0.125f, 0.0f}, 0, {0.055f, 0.055f}, kPane);
    AddPitchedRoof(b, {.base = {0.0f, max.y, 0.0f}, .length = 0.4f, .span = 0.3f, .rise = 0.17f},
                   kTerracotta, kCream);
}

// 2: two-storey house with a hipped roof and a porch.
void BuildHouse(MeshBuilder& b) {
    using namespace palette;
    const glm::vec3 min(-0.22f, 0.03f, -0.18f);
    const glm::vec3 max(0.22f, 0.38f, 0.18f);
    b.AddBoxMinMax({-0.235f, 0.0f, -0.195f}, {0.235f, 0.03f, 0.195f}, kStone);
    b.AddBoxMinMax(min, max, kPeach);
    // A cornice between the floors.
    b.AddBoxMinMax({min.x - 0.008f, 0.2f, min.z - 0.008f}, {max.x + 0.008f, 0.215f, max.z + 0.008f},
                   kWarmWhite);
    AddDoor(b, 0.0f, 0.03f, max.z, {0.065f, 0.12f});
    for (const float x : {-0.13f, 0.13f}) {
        AddWindow(b, {x, 0.11f, max.z}, 2, {0.06f, 0.07f}, kPane);
    }
    AddWindowRows(b, min, max, {0.29f}, {3, 2}, {0.06f, 0.07f}, kPane);
    for (const float z : {-0.08f, 0.08f}) {
        AddWindow(b, {max.x, 0.11f, z}, 0, {0.06f, 0.07f}, kPane);
        AddWindow(b, {min.x, 0.11f, z}, 0, {0.06f, 0.07f}, kPane);
    }
    // Porch roof over the door.
    b.AddBoxMinMax({-0.07f, 0.165f, max.z}, {0.07f, 0.18f, max.z + 0.05f}, kRoofRed);
    // Eave board, then the hipped roof.
    b.AddBoxMinMax({min.x - 0.035f, max.y, min.z - 0.035f},
                   {max.x + 0.035f, max.y + 0.02f, max.z + 0.035f}, kWarmWhite);
    // The base of 0.51 x 0.43 is the eave board's outline (0.44 + 0.07 by 0.36 + 0.07). The top
    // size is zero in z only, so the four slopes end in a ridge 0.14 long along x, at y = 0.6.
    b.AddTaperedBox({0.0f, max.y + 0.02f, 0.0f}, {0.51f, 0.43f}, {0.14f, 0.0f}, 0.2f, kRoofRed);
}

// 3: two narrow row houses with their gables to the street and a chimney.
void BuildRowHouses(MeshBuilder& b) {
    using namespace palette;
    // `x` is the middle of the house and `top` the height where its walls end and its roof begins.
    // Centres at -0.15 and 0.15 with a half width of 0.15 make the two houses share the plane x =
    // 0.
    struct Unit {
        float x;
        float top;
        glm::vec4 wall;
        glm::vec4 roof;
    };
    const std::array<Unit, 2> units{Unit{-0.15f, 0.5f, kButter, kRoofOrange},
                                    Unit{0.15f, 0.44f, kSky, kRoofTeal}};
    const float halfWidth = 0.15f;
    const float halfDepth = 0.2f;
    b.AddBoxMinMax({-0.305f, 0.0f, -0.215f}, {0.305f, 0.03f, 0.215f}, kStone);
    for (const Unit& u : units) {
        const glm::vec3 min(u.x - halfWidth, 0.03f, -halfDepth);
        const glm::vec3 max(u.x + halfWidth, u.top, halfDepth);
        b.AddBoxMinMax(min, max, u.wall);
        AddDoor(b, u.x - 0.055f, 0.03f, max.z, {0.055f, 0.11f});
        AddWindow(b, {u.x + 0.06f, 0.1f, max.z}, 2, {0.06f, 0.06f}, kPane);
        std::initializer_list<float> upper = {0.22f, 0.34f};
        AddWindowRows(b, {min.x, min.y, min.z}, {max.x, max.y, max.z}, upper, {2, 3},
                      {0.05f, 0.065f}, kPane);
        AddPitchedRoof(b,
                       {.base = {u.x, u.top, 0.0f},
                        .length = 2.0f * halfDepth,
                        .span = 2.0f * halfWidth,
                        .rise = 0.17f,
                        .thickness = 0.025f,
                        .eave = 0.012f,
                        .gable = 0.025f,
                        .ridgeAlongZ = true},
                       u.roof, u.wall);
        // A round attic window in the gable facing the street.
        b.Push();
        // Order matters, as each call works in the frame left by the one before: first move to the
        // gable, then turn the prism's upright axis to point along +z, out of the wall. The frame
        // then reaches 0.012 in front of the wall (-0.006 + 0.018) and the pane 0.016, so the pane
        // is not hidden behind the frame.
        b.Translate({u.x, u.top + 0.07f, halfDepth});
        b.Rotate(0.5f * kPi, {1.0f, 0.0f, 0.0f});
        b.AddPrism({0.0f, -0.006f, 0.0f}, 0.032f, 0.018f, 8, kFrame);
        b.AddPrism({0.0f, -0.006f, 0.0f}, 0.024f, 0.022f, 8, kPane);
        b.Pop();
    }
    // The chimney rises from the left roof's slope well above its ridge.
    b.AddBoxMinMax({-0.25f, 0.52f, 0.05f}, {-0.19f, 0.75f, 0.11f}, kBrick);
    b.AddBoxMinMax({-0.26f, 0.75f, 0.04f}, {-0.18f, 0.78f, 0.12f}, kStoneDark);
}

// 4: apartment block with a flat roof, balconies and rooftop tank.
void BuildApartments(MeshBuilder& b) {
    using namespace palette;
    const glm::vec3 min(-0.3f, 0.04f, -0.26f);
    const glm::vec3 max(0.3f, 0.84f, 0.26f);
    b.AddBoxMinMax({-0.315f, 0.0f, -0.275f}, {0.315f, 0.04f, 0.275f}, kStoneDark);
    b.AddBoxMinMax(min, max, kSand);
    AddDoor(b, 0.0f, 0.04f, max.z, {0.08f, 0.12f});
    AddWindowRows(b, min, max, {0.33f, 0.51f, 0.69f}, {4, 3}, {0.065f, 0.08f}, kPane);
    for (const float x : {-0.225f, -0.075f, 0.075f, 0.225f}) {
        // The two inner columns, at 0.075 from the middle, are left out on the front because the
        // door stands there; the back wall keeps all four.
        if (std::abs(x) > 0.1f) {
            AddWindow(b, {x, 0.15f, max.z}, 2, {0.065f, 0.08f}, kPane);
        }
        AddWindow(b, {x, 0.15f, min.z}, 2, {0.065f, 0.08f}, kPane);
    }
    for (const float z : {-0.17f, 0.0f, 0.17f}) {
        AddWindow(b, {max.x, 0.15f, z}, 0, {0.065f, 0.08f}, kPane);
        AddWindow(b, {min.x, 0.15f, z}, 0, {0.065f, 0.08f}, kPane);
    }
    // Balconies on the front: a slab and a railing under every upper window pair.
    for (const float y : {0.27f, 0.45f, 0.63f}) {
        for (const float x : {-0.15f, 0.15f}) {
            b.AddBoxMinMax({x - 0.11f, y, max.z}, {x + 0.11f, y + 0.014f, max.z + 0.05f},
                           kConcrete);
            b.AddBoxMinMax({x - 0.11f, y + 0.014f, max.z + 0.042f},
                           {x + 0.11f, y + 0.045f, max.z + 0.05f}, kTerracotta);
        }
    }
    // Parapet round the flat roof.
    b.AddBoxMinMax({min.x - 0.01f, max.y, min.z - 0.01f},
                   {max.x + 0.01f, max.y + 0.04f, max.z + 0.01f}, kTerracotta);
    // Stair house and a water tank on legs.
    b.AddBoxMinMax({-0.22f, max.y, -0.18f}, {-0.04f, max.y + 0.1f, 0.0f}, kConcrete);
    b.AddBoxMinMax({-0.23f, max.y + 0.1f, -0.19f}, {-0.03f, max.y + 0.115f, 0.01f}, kTerracotta);
    // A leg is centred 0.03 above the roof and 0.06 tall, so it ends where the tank starts, at
    // max.y + 0.06. The parapet is a solid slab 0.04 thick, which hides the lower part of the
    // legs.
    for (const float dx : {-0.04f, 0.04f}) {
        for (const float dz : {-0.04f, 0.04f}) {
            b.AddBox({0.14f + dx, max.y + 0.03f, 0.05f + dz}, {0.014f, 0.06f, 0.014f}, kWoodDark);
        }
    }
    b.AddPrism({0.14f, max.y + 0.06f, 0.05f}, 0.065f, 0.08f, 8, kWood);
    b.AddCone({0.14f, max.y + 0.14f, 0.05f}, 0.07f, 0.02f, 8, kWoodDark);
}

// Glass storeys with light floor bands, the office tower's look.
void AddBandedGlass(MeshBuilder& b, const glm::vec3& min, const glm::vec3& max, float storey,
                    const glm::vec4& glass) {
    b.AddBoxMinMax(min, max, glass);
    // `storey` must be positive, or the loop never ends. Stopping half a storey early keeps
    // rounding from adding a band at the very top: from 0.18 to 1.02 with storeys of 0.105 the
    // last of eight bands lies near 0.915, and the next, near 1.02, is beyond the limit of 0.9675.
    for (float y = min.y; y < max.y - 0.5f * storey; y += storey) {
        b.AddBoxMinMax({min.x - 0.008f, y, min.z - 0.008f},
                       {max.x + 0.008f, y + 0.022f, max.z + 0.008f}, palette::kConcrete);
    }
}

// 5: office tower on a podium, stepping back near the top.
void BuildOffice(MeshBuilder& b) {
    using namespace palette;
    b.AddBoxMinMax({-0.33f, 0.0f, -0.33f}, {0.33f, 0.16f, 0.33f}, kConcrete);
    // Shop windows along the podium.
    for (const float t : {-0.16f, 0.16f}) {
        AddWindow(b, {t, 0.075f, 0.33f}, 2, {0.2f, 0.09f}, kGlassDark);
        AddWindow(b, {t, 0.075f, -0.33f}, 2, {0.2f, 0.09f}, kGlassDark);
        AddWindow(b, {0.33f, 0.075f, t}, 0, {0.2f, 0.09f}, kGlassDark);
        AddWindow(b, {-0.33f, 0.075f, t}, 0, {0.2f, 0.09f}, kGlassDark);
    }
    b.AddBoxMinMax({-0.345f, 0.16f, -0.345f}, {0.345f, 0.18f, 0.345f}, kStoneDark);
    AddBandedGlass(b, {-0.26f, 0.18f, -0.26f}, {0.26f, 1.02f, 0.26f}, 0.105f, kGlass);
    b.AddBoxMinMax({-0.27f, 1.02f, -0.27f}, {0.27f, 1.05f, 0.27f}, kConcrete);
    AddBandedGlass(b, {-0.19f, 1.05f, -0.19f}, {0.19f, 1.2f, 0.19f}, 0.075f, kGlass);
    b.AddBoxMinMax({-0.2f, 1.2f, -0.2f}, {0.2f, 1.225f, 0.2f}, kConcrete);
    b.AddBoxMinMax({-0.09f, 1.225f, -0.12f}, {0.09f, 1.3f, 0.04f}, kStone);
}

// 6: slim skyscraper with corner fins, a stepped crown and an antenna.
void BuildSkyscraper(MeshBuilder& b) {
    using namespace palette;
    b.AddBoxMinMax({-0.29f, 0.0f, -0.29f}, {0.29f, 0.1f, 0.29f}, kStoneDark);
    AddWindow(b, {0.0f, 0.05f, 0.29f}, 2, {0.22f, 0.07f}, kGlassDark);
    AddWindow(b, {0.29f, 0.05f, 0.0f}, 0, {0.22f, 0.07f}, kGlassDark);
    const float half = 0.22f;
    b.AddBoxMinMax({-half, 0.1f, -half}, {half, 1.3f, half}, kGlassTeal);
    // Upright fins give the shaft its vertical stripes.
    for (const float a : {-half, -half / 3.0f, half / 3.0f, half}) {
        for (const float s : {-1.0f, 1.0f}) {
            // The exact comparison holds because the list contains `half` itself and abs only
            // drops the sign. The four corner posts come out thicker, and they are added by the
            // first AddBox alone, which leaves four corner and eight thin fins.
            const float w = (std::abs(a) == half) ? 0.04f : 0.018f;
            b.AddBox({a, 0.7f, s * half}, {w, 1.2f, w}, kWarmWhite);
            if (std::abs(a) != half) {  // the corners are already standing
                b.AddBox({s * half, 0.7f, a}, {w, 1.2f, w}, kWarmWhite);
            }
        }
    }
    b.AddBoxMinMax({-0.24f, 1.3f, -0.24f}, {0.24f, 1.33f, 0.24f}, kWarmWhite);
    b.AddBoxMinMax({-0.17f, 1.33f, -0.17f}, {0.17f, 1.4f, 0.17f}, kGlassTeal);
    b.AddBoxMinMax({-0.18f, 1.4f, -0.18f}, {0.18f, 1.42f, 0.18f}, kWarmWhite);
    b.AddPyramid({0.0f, 1.42f, 0.0f}, {0.3f, 0.3f}, 0.1f, kWarmWhite);
    // The mast starts at 1.5, inside the pyramid whose tip is at 1.52, and ends at 1.59, inside
    // the ball that begins at 1.58, so no gap shows at either end.
    b.AddPrism({0.0f, 1.5f, 0.0f}, 0.012f, 0.09f, 6, kStoneDark);
    b.AddSphere({0.0f, 1.6f, 0.0f}, 0.02f, 6, 3, kSignalRed);
}

// 7: landmark tower on an octagonal plinth, with a gold-roofed lookout and
// a tall spire.
void BuildLandmark(MeshBuilder& b) {
    using namespace palette;
    const float eighth = kPi / 8.0f;
    b.AddPrism({0.0f, 0.0f, 0.0f}, 0.4f, 0.05f, 8, kStoneDark, eighth);
    b.AddPrism({0.0f, 0.05f, 0.0f}, 0.32f, 0.09f, 8, kConcrete, eighth);
    AddPanesAround(b, 0.32f, 8, eighth, 0.095f, {0.07f, 0.05f}, kGlassDark);
    b.AddFrustum({0.0f, 0.14f, 0.0f}, 0.2f, 0.11f, 1.04f, 8, kWarmWhite, eighth);
    for (const float y : {0.42f, 0.72f, 1.0f}) {
        // The shaft's radius at height y, by the same straight line as the frustum above: 0.2 at
        // 0.14, shrinking by 0.09 over 1.04. At y = 0.72 it is about 0.15 and the ring, 0.012
        // larger, about 0.162. A change to the shaft has to be repeated here.
        const float r = 0.2f - 0.09f * (y - 0.14f) / 1.04f;
        b.AddPrism({0.0f, y, 0.0f}, r + 0.012f, 0.025f, 8, kGold, eighth);
    }
    b.AddFrustum({0.0f, 1.18f, 0.0f}, 0.11f, 0.22f, 0.1f, 8, kWarmWhite, eighth);
    b.AddPrism({0.0f, 1.28f, 0.0f}, 0.22f, 0.08f, 8, kGlassDark, eighth);
    b.AddPrism({0.0f, 1.36f, 0.0f}, 0.235f, 0.02f, 8, kWarmWhite, eighth);
    b.AddFrustum({0.0f, 1.38f, 0.0f}, 0.22f, 0.06f, 0.1f, 8, kGold, eighth);
    b.AddCone({0.0f, 1.48f, 0.0f}, 0.045f, 0.42f, 8, kGold, eighth);
}

// Kept together so the collider size is worked out once, from the very mesh that is drawn.
struct BuiltBuilding {
    std::shared_ptr<const MeshData> mesh;
    glm::vec3 footprint;
};

// The collider box: symmetric about the origin in x and z, so it still
// matches when the scene centres it on the building's position.
glm::vec3 EnclosingBox(const MeshData& mesh) {
    glm::vec3 extent(0.0f);
    for (const Vertex& v : mesh.vertices) {
        // A part that sticks out on one side widens the box on both: the house's porch reaches z =
        // 0.23 at the front only, yet makes the box at least 0.46 deep. Height counts from y = 0,
        // and an empty mesh gives a box of zero size.
        extent.x = std::max(extent.x, std::abs(v.position.x));
        extent.y = std::max(extent.y, v.position.y);
        extent.z = std::max(extent.z, std::abs(v.position.z));
    }
    return {2.0f * extent.x, extent.y, 2.0f * extent.z};
}

const std::array<BuiltBuilding, kBuildingTypes>& Buildings() {
    // Runs once, on the first call, even if several threads arrive together. Should a recipe
    // throw, nothing is kept and the next call starts over.
    static const std::array<BuiltBuilding, kBuildingTypes> buildings = [] {
        // The position in this list is the building type. When kBuildingTypes is raised a recipe
        // has to be added too: a shorter list still compiles, but leaves a null pointer that the
        // loop would call.
        const std::array<void (*)(MeshBuilder&), kBuildingTypes> recipes{
            BuildHut,        BuildCottage, BuildHouse,      BuildRowHouses,
            BuildApartments, BuildOffice,  BuildSkyscraper, BuildLandmark};
        std::array<BuiltBuilding, kBuildingTypes> built;
        for (std::size_t i = 0; i < recipes.size(); ++i) {
            MeshBuilder b;
            recipes[i](b);
            built[i].mesh = b.Build();
            built[i].footprint = EnclosingBox(*built[i].mesh);
        }
        return built;
    }();
    return buildings;
}

const BuiltBuilding& BuildingOfType(int type) {
    // Has to come before the cast below, which would turn a negative type into a huge index.
    if (type < 0 || type >= kBuildingTypes) {
        throw std::out_of_range("building type " + std::to_string(type) + " is outside 0.." +
                                std::to_string(kBuildingTypes - 1));
    }
    return Buildings()[static_cast<std::size_t>(type)];
}

// Variant index wrapped into [0, count), negative values included.
std::size_t Wrap(int variant, int count) {
    // In C++ the remainder keeps the sign of the left side, hence the second step: for count 3, -1
    // gives -1, then 2, then 2, while 4 gives 1, then 4, then 1. `count` must be positive.
    return static_cast<std::size_t>(((variant % count) + count) % count);
}

// Calls the recipe with 0 to N - 1. Each variant gets a new builder, so neither geometry nor a
// transform left over from one can reach the next.
template <std::size_t N>
std::array<std::shared_ptr<const MeshData>, N> BuildVariants(
    const std::function<void(MeshBuilder&, std::size_t)>& recipe) {
    std::array<std::shared_ptr<const MeshData>, N> meshes;
    for (std::size_t i = 0; i < N; ++i) {
        MeshBuilder b;
        recipe(b, i);
        meshes[i] = b.Build();
    }
    return meshes;
}

}  // namespace

std::shared_ptr<const MeshData> Building(int type) {
    return BuildingOfType(type).mesh;
}

glm::vec3 BuildingFootprint(int type) {
    return BuildingOfType(type).footprint;
}

std::shared_ptr<const MeshData> Tile() {
    static const auto mesh = BuildTile(palette::kGrass);
    return mesh;
}

std::shared_ptr<const MeshData> TileAlternate() {
    static const auto mesh = BuildTile(palette::kGrassAlt);
    return mesh;
}

std::shared_ptr<const MeshData> QueuePlatform() {
    static const auto mesh = BuildQueuePlatform();
    return mesh;
}

std::shared_ptr<const MeshData> BoardBase() {
    static const auto mesh = BuildBoardBase();
    return mesh;
}

std::shared_ptr<const MeshData> GroundBlock(int variant) {
    // The whole set is built on the first call, whichever variant was asked for. The template
    // argument and the count given to Wrap have to be the same constant, or an index could miss
    // the array.
    static const auto meshes = BuildVariants<kGroundVariants>(BuildGroundColumn);
    return meshes[Wrap(variant, kGroundVariants)];
}

std::shared_ptr<const MeshData> WaterBlock() {
    static const auto mesh = BuildWaterColumn();
    return mesh;
}

std::shared_ptr<const MeshData> RockBlock(int variant) {
    static const auto meshes = BuildVariants<kRockVariants>(BuildRockColumn);
    return meshes[Wrap(variant, kRockVariants)];
}

std::shared_ptr<const MeshData> Tree(int variant) {
    static const auto meshes = BuildVariants<kTreeVariants>(BuildTree);
    return meshes[Wrap(variant, kTreeVariants)];
}

std::shared_ptr<const MeshData> Bush() {
    static const auto mesh = BuildBush();
    return mesh;
}

}  // namespace pz::models
