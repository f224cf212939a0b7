#include "content/Models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <stdexcept>
#include <string>

#include "content/MeshBuilder.h"

namespace pz::models {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

glm::vec4 Rgb(std::uint32_t hex) {
    return {static_cast<float>((hex >> 16) & 0xFF) / 255.0f,
            static_cast<float>((hex >> 8) & 0xFF) / 255.0f, static_cast<float>(hex & 0xFF) / 255.0f,
            1.0f};
}

// One palette for the whole town: light walls, warm roofs, muted greens and
// blues, so the board stays calm however many types stand on it.
namespace palette {
const glm::vec4 kCream = Rgb(0xF4EAD5);
const glm::vec4 kWarmWhite = Rgb(0xFBF5EA);
const glm::vec4 kPeach = Rgb(0xF2CDA6);
const glm::vec4 kButter = Rgb(0xF3DE9C);
const glm::vec4 kSky = Rgb(0xCFE0E8);
const glm::vec4 kSand = Rgb(0xE9D4B4);
const glm::vec4 kMud = Rgb(0xE3C99A);
const glm::vec4 kTerracotta = Rgb(0xD8683F);
const glm::vec4 kBrick = Rgb(0xB65A3F);
const glm::vec4 kRoofRed = Rgb(0xC94F3D);
const glm::vec4 kRoofOrange = Rgb(0xE38A45);
const glm::vec4 kRoofTeal = Rgb(0x4F9A94);
const glm::vec4 kThatch = Rgb(0xD9AE5C);
const glm::vec4 kThatchDark = Rgb(0xBF9048);
const glm::vec4 kPane = Rgb(0x4E7391);
const glm::vec4 kPaneLight = Rgb(0xA9D6E8);
const glm::vec4 kFrame = Rgb(0xFFFDF7);
const glm::vec4 kDoor = Rgb(0x8E5A3A);
const glm::vec4 kStone = Rgb(0xB9B2A5);
const glm::vec4 kStoneDark = Rgb(0x948D82);
const glm::vec4 kConcrete = Rgb(0xE6E1D8);
const glm::vec4 kGlass = Rgb(0x7FB2D4);
const glm::vec4 kGlassDark = Rgb(0x5A8DB3);
const glm::vec4 kGlassTeal = Rgb(0x6BB3BE);
const glm::vec4 kGold = Rgb(0xEBB94A);
const glm::vec4 kSignalRed = Rgb(0xE2523F);
const glm::vec4 kGrass = Rgb(0x8CCB5E);
const glm::vec4 kGrassAlt = Rgb(0x7DBE55);
const glm::vec4 kGrassEdge = Rgb(0x73AE4C);
const glm::vec4 kEarth = Rgb(0x9C7452);
const glm::vec4 kEarthDark = Rgb(0x80603F);
const glm::vec4 kWood = Rgb(0xB07E52);
const glm::vec4 kWoodLight = Rgb(0xC4925F);
const glm::vec4 kWoodDark = Rgb(0x86603F);
const glm::vec4 kWater = Rgb(0x6CC3E6);
const glm::vec4 kWaterDeep = Rgb(0x4A97C8);
const glm::vec4 kRock = Rgb(0xA9A69E);
const glm::vec4 kRockDark = Rgb(0x8B8881);
const glm::vec4 kPine = Rgb(0x3F8F5A);
const glm::vec4 kPineDark = Rgb(0x2F7A4C);
const glm::vec4 kLeaf = Rgb(0x72B556);
const glm::vec4 kLeafLight = Rgb(0x93C84A);
const glm::vec4 kBark = Rgb(0x8B5E3C);
const glm::vec4 kBush = Rgb(0x5FA84A);
}  // namespace palette

// How far window frames and panes stand out of their wall: enough that they
// never fight the wall for depth, small enough to read as insets.
constexpr float kFrameDepth = 0.006f;
constexpr float kPaneDepth = 0.009f;

// A framed window centred at `centre` on a wall whose outward normal is the
// axis `normalAxis` (0 = x, 2 = z) with sign `side`.
void AddWindow(MeshBuilder& b, const glm::vec3& centre, int normalAxis, const glm::vec2& size,
               const glm::vec4& pane) {
    const float frame = 0.012f;
    glm::vec3 frameSize(size.x + frame, size.y + frame, size.x + frame);
    glm::vec3 paneSize(size.x, size.y, size.x);
    frameSize[normalAxis] = 2.0f * kFrameDepth;
    paneSize[normalAxis] = 2.0f * kPaneDepth;
    b.AddBox(centre, frameSize, palette::kFrame);
    b.AddBox(centre, paneSize, pane);
}

// Rows of windows on all four walls of the box [min, max]; `rows` holds the
// centre height of each row, `across` the number of windows along x and z.
void AddWindowRows(MeshBuilder& b, const glm::vec3& min, const glm::vec3& max,
                   std::initializer_list<float> rows, glm::ivec2 across, const glm::vec2& size,
                   const glm::vec4& pane) {
    for (const float y : rows) {
        for (int i = 0; i < across.x; ++i) {
            const float x = min.x + (max.x - min.x) * (static_cast<float>(i) + 0.5f) / across.x;
            AddWindow(b, {x, y, max.z}, 2, size, pane);
            AddWindow(b, {x, y, min.z}, 2, size, pane);
        }
        for (int i = 0; i < across.y; ++i) {
            const float z = min.z + (max.z - min.z) * (static_cast<float>(i) + 0.5f) / across.y;
            AddWindow(b, {max.x, y, z}, 0, size, pane);
            AddWindow(b, {min.x, y, z}, 0, size, pane);
        }
    }
}

// A door on the +z wall at z = wallZ, standing on y = floor.
void AddDoor(MeshBuilder& b, float x, float floor, float wallZ, const glm::vec2& size) {
    b.AddBox({x, floor + 0.5f * (size.y + 0.01f), wallZ}, {size.x + 0.016f, size.y + 0.01f, 0.012f},
             palette::kFrame);
    b.AddBox({x, floor + 0.5f * size.y, wallZ}, {size.x, size.y, 0.018f}, palette::kDoor);
}

// Pitched roof over walls ending at height `base`: a triangular gable in the
// wall colour plus two roof panels of thickness `thickness` that overhang
// the eaves by `eave` and the gables by `gable`. The ridge runs along x, or
// along z when `ridgeAlongZ`.
struct PitchedRoof {
    glm::vec3 base;      // centre of the wall top
    float length;        // wall length along the ridge
    float span;          // wall depth across the ridge
    float rise;          // ridge height above `base`
    float thickness = 0.03f;
    float eave = 0.035f;
    float gable = 0.03f;
    bool ridgeAlongZ = false;
};

void AddPitchedRoof(MeshBuilder& b, const PitchedRoof& roof, const glm::vec4& roofColor,
                    const glm::vec4& gableColor) {
    b.Push();
    b.Translate(roof.base);
    // The outlines are drawn across the ridge and extruded along local z.
    if (!roof.ridgeAlongZ) {
        b.RotateY(0.5f * kPi);
    }
    const float w = 0.5f * roof.span;
    const float h = roof.rise;
    const std::array<glm::vec2, 3> gableOutline{glm::vec2(-w, 0.0f), glm::vec2(w, 0.0f),
                                                glm::vec2(0.0f, h)};
    b.AddExtrusion(gableOutline, roof.length, gableColor);

    // Each panel lies on its slope and is cut square at the eave and plumb at
    // the ridge, where it meets its twin without a gap.
    const float slope = std::sqrt(w * w + h * h);
    const glm::vec2 down(w / slope, -h / slope);
    const glm::vec2 out(h / slope, w / slope);
    const glm::vec2 ridge(0.0f, h);
    const glm::vec2 eaveLow = ridge + down * (slope + roof.eave);
    const glm::vec2 eaveHigh = eaveLow + out * roof.thickness;
    const glm::vec2 ridgeHigh(0.0f, h + roof.thickness * slope / w);
    const float depth = roof.length + 2.0f * roof.gable;
    const std::array<glm::vec2, 4> right{ridge, eaveLow, eaveHigh, ridgeHigh};
    const auto mirror = [](glm::vec2 p) { return glm::vec2(-p.x, p.y); };
    const std::array<glm::vec2, 4> left{mirror(ridgeHigh), mirror(eaveHigh), mirror(eaveLow),
                                        mirror(ridge)};
    b.AddExtrusion(right, depth, roofColor);
    b.AddExtrusion(left, depth, roofColor);
    b.Pop();
}

// A round window band on an N-sided wall: one pane per side, set on the
// middle of each face.
void AddPanesAround(MeshBuilder& b, float radius, int sides, float startAngle, float y,
                    const glm::vec2& size, const glm::vec4& pane, int every = 1) {
    const float apothem = radius * std::cos(kPi / sides);
    for (int i = 0; i < sides; i += every) {
        const float angle = startAngle + (static_cast<float>(i) + 0.5f) * 2.0f * kPi / sides;
        b.Push();
        b.RotateY(angle);
        AddWindow(b, {apothem, y, 0.0f}, 0, size, pane);
        b.Pop();
    }
}

// --- Buildings -------------------------------------------------------------

// 0: round hut with a thatched cone.
void BuildHut(MeshBuilder& b) {
    using namespace palette;
    const float eighth = kPi / 8.0f;  // turns the octagon so a flat wall faces each axis
    b.AddPrism({0.0f, 0.0f, 0.0f}, 0.175f, 0.025f, 8, kStoneDark, eighth);
    b.AddPrism({0.0f, 0.0f, 0.0f}, 0.155f, 0.13f, 8, kMud, eighth);
    const float wall = 0.155f * std::cos(eighth);
    AddDoor(b, 0.0f, 0.025f, wall, {0.055f, 0.085f});
    AddPanesAround(b, 0.155f, 8, eighth, 0.085f, {0.035f, 0.035f}, kPane, 2);
    b.AddFrustum({0.0f, 0.115f, 0.0f}, 0.215f, 0.2f, 0.018f, 8, kThatchDark, eighth);
    b.AddCone({0.0f, 0.133f, 0.0f}, 0.2f, 0.13f, 8, kThatch, eighth);
    b.AddPrism({0.0f, 0.25f, 0.0f}, 0.018f, 0.03f, 6, kThatchDark);
}

// 1: cottage with a gabled roof, ridge along x.
void BuildCottage(MeshBuilder& b) {
    using namespace palette;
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
    b.AddBoxMinMax({min.x - 0.035f, max.y, min.z - 0.035f}, {max.x + 0.035f, max.y + 0.02f,
                                                              max.z + 0.035f},
                   kWarmWhite);
    b.AddTaperedBox({0.0f, max.y + 0.02f, 0.0f}, {0.51f, 0.43f}, {0.14f, 0.0f}, 0.2f, kRoofRed);
}

// 3: two narrow row houses with their gables to the street and a chimney.
void BuildRowHouses(MeshBuilder& b) {
    using namespace palette;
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
            b.AddBoxMinMax({x - 0.11f, y, max.z}, {x + 0.11f, y + 0.014f, max.z + 0.05f}, kConcrete);
            b.AddBoxMinMax({x - 0.11f, y + 0.014f, max.z + 0.042f},
                           {x + 0.11f, y + 0.045f, max.z + 0.05f}, kTerracotta);
        }
    }
    // Parapet round the flat roof.
    b.AddBoxMinMax({min.x - 0.01f, max.y, min.z - 0.01f}, {max.x + 0.01f, max.y + 0.04f,
                                                            max.z + 0.01f},
                   kTerracotta);
    // Stair house and a water tank on legs.
    b.AddBoxMinMax({-0.22f, max.y, -0.18f}, {-0.04f, max.y + 0.1f, 0.0f}, kConcrete);
    b.AddBoxMinMax({-0.23f, max.y + 0.1f, -0.19f}, {-0.03f, max.y + 0.115f, 0.01f}, kTerracotta);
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
        const float r = 0.2f - 0.09f * (y - 0.14f) / 1.04f;
        b.AddPrism({0.0f, y, 0.0f}, r + 0.012f, 0.025f, 8, kGold, eighth);
    }
    b.AddFrustum({0.0f, 1.18f, 0.0f}, 0.11f, 0.22f, 0.1f, 8, kWarmWhite, eighth);
    b.AddPrism({0.0f, 1.28f, 0.0f}, 0.22f, 0.08f, 8, kGlassDark, eighth);
    b.AddPrism({0.0f, 1.36f, 0.0f}, 0.235f, 0.02f, 8, kWarmWhite, eighth);
    b.AddFrustum({0.0f, 1.38f, 0.0f}, 0.22f, 0.06f, 0.1f, 8, kGold, eighth);
    b.AddCone({0.0f, 1.48f, 0.0f}, 0.045f, 0.42f, 8, kGold, eighth);
}

struct BuiltBuilding {
    std::shared_ptr<const MeshData> mesh;
    glm::vec3 footprint;
};

// The collider box: symmetric about the origin in x and z, so it still
// matches when the scene centres it on the building's position.
glm::vec3 EnclosingBox(const MeshData& mesh) {
    glm::vec3 extent(0.0f);
    for (const Vertex& v : mesh.vertices) {
        extent.x = std::max(extent.x, std::abs(v.position.x));
        extent.y = std::max(extent.y, v.position.y);
        extent.z = std::max(extent.z, std::abs(v.position.z));
    }
    return {2.0f * extent.x, extent.y, 2.0f * extent.z};
}

const std::array<BuiltBuilding, kBuildingTypes>& Buildings() {
    static const std::array<BuiltBuilding, kBuildingTypes> buildings = [] {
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
    if (type < 0 || type >= kBuildingTypes) {
        throw std::out_of_range("building type " + std::to_string(type) + " is outside 0.." +
                                std::to_string(kBuildingTypes - 1));
    }
    return Buildings()[static_cast<std::size_t>(type)];
}

// --- Board pieces ------------------------------------------------------------

std::shared_ptr<const MeshData> BuildTile(const glm::vec4& grass) {
    using namespace palette;
    MeshBuilder b;
    const float bevelBottom = 0.03f;
    b.AddBoxMinMax({-0.5f, -0.2f, -0.5f}, {0.5f, -0.02f, 0.5f}, kEarth);
    b.AddBoxMinMax({-0.5f, -0.02f, -0.5f}, {0.5f, bevelBottom, 0.5f}, kGrassEdge);
    b.AddTaperedBox({0.0f, bevelBottom, 0.0f}, {1.0f, 1.0f}, {0.95f, 0.95f},
                    kTileTop - bevelBottom, grass);
    return b.Build();
}

// Variant index wrapped into [0, count), negative values included.
std::size_t Wrap(int variant, int count) {
    return static_cast<std::size_t>(((variant % count) + count) % count);
}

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

// --- Surroundings ------------------------------------------------------------

void BuildGroundColumn(MeshBuilder& b, std::size_t variant) {
    using namespace palette;
    struct Look {
        float depth;
        glm::vec4 grass;
        glm::vec4 earth;
    };
    const std::array<Look, kGroundVariants> looks{Look{2.0f, kGrass, kEarth},
                                                  Look{2.4f, Rgb(0x9BCF5F), Rgb(0xA57B55)},
                                                  Look{2.8f, kGrassAlt, kEarthDark}};
    const Look& look = looks[variant];
    b.AddBoxMinMax({-0.5f, -look.depth, -0.5f}, {0.5f, -0.09f, 0.5f}, look.earth);
    b.AddBoxMinMax({-0.5f, -0.09f, -0.5f}, {0.5f, -0.03f, 0.5f}, kGrassEdge);
    b.AddTaperedBox({0.0f, -0.03f, 0.0f}, {1.0f, 1.0f}, {0.95f, 0.95f}, 0.03f, look.grass);
}

void BuildRockColumn(MeshBuilder& b, std::size_t variant) {
    using namespace palette;
    const glm::vec4 body = variant == 2 ? kRockDark : kRock;
    const glm::vec4 top = variant == 2 ? kRock : Rgb(0xBAB7AF);
    b.AddBoxMinMax({-0.5f, -2.4f, -0.5f}, {0.5f, -0.06f, 0.5f}, body);
    b.AddTaperedBox({0.0f, -0.06f, 0.0f}, {1.0f, 1.0f}, {0.9f, 0.9f}, 0.06f, top);
    if (variant == 1) {
        b.Push();
        b.Translate({0.12f, 0.06f, -0.08f});
        b.RotateY(0.4f);
        b.Scale({1.2f, 0.8f, 1.0f});
        b.AddSphere({0.0f, 0.0f, 0.0f}, 0.22f, 6, 3, kRockDark);
        b.Pop();
    } else if (variant == 2) {
        b.Push();
        b.Translate({-0.18f, 0.04f, 0.12f});
        b.RotateY(1.1f);
        b.AddSphere({0.0f, 0.0f, 0.0f}, 0.16f, 5, 3, Rgb(0xC2BEB4));
        b.Pop();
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
            b.AddCone({0.0f, 0.1f, 0.0f}, 0.26f, 0.28f, 7, kPineDark);
            b.AddCone({0.0f, 0.26f, 0.0f}, 0.2f, 0.24f, 7, kPine, 0.3f);
            b.AddCone({0.0f, 0.4f, 0.0f}, 0.13f, 0.2f, 7, kPine, 0.6f);
            break;
        case 1:  // tall slim pine
            b.AddPrism({0.0f, 0.0f, 0.0f}, 0.04f, 0.16f, 6, kBark);
            for (int i = 0; i < 4; ++i) {
                const float f = static_cast<float>(i);
                b.AddCone({0.0f, 0.12f + 0.16f * f, 0.0f}, 0.2f - 0.035f * f, 0.24f, 7,
                          i % 2 == 0 ? kPineDark : kPine, 0.4f * f);
            }
            break;
        case 2:  // round tree
            b.AddFrustum({0.0f, 0.0f, 0.0f}, 0.055f, 0.04f, 0.26f, 6, kBark);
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

}  // namespace

std::shared_ptr<const MeshData> Building(int type) { return BuildingOfType(type).mesh; }

glm::vec3 BuildingFootprint(int type) { return BuildingOfType(type).footprint; }

std::shared_ptr<const MeshData> Tile() {
    static const auto mesh = BuildTile(palette::kGrass);
    return mesh;
}

std::shared_ptr<const MeshData> TileAlternate() {
    static const auto mesh = BuildTile(palette::kGrassAlt);
    return mesh;
}

std::shared_ptr<const MeshData> QueuePlatform() {
    static const auto mesh = [] {
        using namespace palette;
        MeshBuilder b;
        const float x0 = -1.45f;
        const float x1 = -0.55f;
        const float z0 = 0.5f;
        const float z1 = 3.5f;
        const float deck = 0.05f;
        const float top = kQueuePlatformTop;
        // Stone plinth under the deck, narrowing downwards.
        b.AddTaperedBox({-1.0f, top - 0.55f, 2.0f}, {0.7f, 2.8f}, {0.84f, 2.94f}, 0.49f,
                        kStone);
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
            b.AddBoxMinMax({x0, top - deck, a + 0.5f * seam}, {x1, top, a + pitch - 0.5f * seam},
                           wood);
        }
        // Corner posts.
        for (const float x : {x0 + 0.04f, x1 - 0.04f}) {
            for (const float z : {z0 + 0.04f, z1 - 0.04f}) {
                b.AddBox({x, top - deck - 0.3f, z}, {0.07f, 0.6f, 0.07f}, kWoodDark);
            }
        }
        return b.Build();
    }();
    return mesh;
}

std::shared_ptr<const MeshData> BoardBase() {
    static const auto mesh = [] {
        using namespace palette;
        MeshBuilder b;
        const glm::vec3 centre(2.0f, 0.0f, 2.0f);
        // Slightly inside the tiles' edge, so the turf overhangs a little and
        // the set stones below can stand out without leaving the outline.
        b.AddBoxMinMax({-0.48f, -0.34f, -0.48f}, {4.48f, -0.2f, 4.48f}, kEarth);
        b.AddBoxMinMax({-0.47f, -0.46f, -0.47f}, {4.47f, -0.34f, 4.47f}, kEarthDark);
        b.AddTaperedBox(centre + glm::vec3(0.0f, -0.8f, 0.0f), {4.5f, 4.5f}, {4.92f, 4.92f},
                        0.34f, kStone);
        // A few stones set into the earth so the sides do not read as flat paint.
        const std::array<glm::vec3, 8> stones{
            glm::vec3(0.4f, -0.3f, 4.5f),  glm::vec3(2.3f, -0.4f, 4.5f),
            glm::vec3(3.6f, -0.27f, 4.5f), glm::vec3(4.5f, -0.36f, 0.8f),
            glm::vec3(4.5f, -0.28f, 2.6f), glm::vec3(4.5f, -0.41f, 3.9f),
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
    }();
    return mesh;
}

std::shared_ptr<const MeshData> GroundBlock(int variant) {
    static const auto meshes = BuildVariants<kGroundVariants>(BuildGroundColumn);
    return meshes[Wrap(variant, kGroundVariants)];
}

std::shared_ptr<const MeshData> WaterBlock() {
    static const auto mesh = [] {
        MeshBuilder b;
        b.AddBoxMinMax({-0.5f, -2.0f, -0.5f}, {0.5f, -0.06f, 0.5f}, palette::kWaterDeep);
        b.AddBoxMinMax({-0.5f, -0.06f, -0.5f}, {0.5f, 0.0f, 0.5f}, palette::kWater);
        return b.Build();
    }();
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
    static const auto mesh = [] {
        using namespace palette;
        MeshBuilder b;
        b.AddSphere({0.0f, 0.14f, 0.0f}, 0.14f, 7, 4, kBush);
        b.AddSphere({0.12f, 0.1f, 0.06f}, 0.1f, 6, 4, kLeaf);
        b.AddSphere({-0.1f, 0.09f, -0.05f}, 0.09f, 6, 4, kLeaf);
        return b.Build();
    }();
    return mesh;
}

}  // namespace pz::models
