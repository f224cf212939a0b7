/*
 * Adds windows, doors, pitched roofs and pane bands to a caller's MeshBuilder. Flat pieces are
 * thin boxes centred on the wall plane, half sunk into it, and the row and band helpers place
 * theirs through AddWindow. Pieces that need a turned frame push the builder's transform and pop
 * it again, so the caller's frame is unchanged.
 */
#include "content/BuildingParts.h"

#include <array>
#include <cmath>

#include "content/ModelPalette.h"

namespace pz::models {

namespace {

// How far window frames and panes stand out of their wall: enough that they
// never fight the wall for depth, small enough to read as insets.
constexpr float kFrameDepth = 0.006f;
// Deeper than the frame by 0.003, so the pane shows in front of it.
constexpr float kPaneDepth = 0.009f;

}  // namespace

void AddWindow(MeshBuilder& b, const glm::vec3& centre, int normalAxis, const glm::vec2& size,
               const glm::vec4& pane) {
    const float frame = 0.012f;
    // The width goes into both x and z, then the normal's entry is overwritten with the depth. One
    // formula thus serves walls facing either way along x or z.
    glm::vec3 frameSize(size.x + frame, size.y + frame, size.x + frame);
    glm::vec3 paneSize(size.x, size.y, size.x);
    frameSize[normalAxis] = 2.0f * kFrameDepth;
    paneSize[normalAxis] = 2.0f * kPaneDepth;
    b.AddBox(centre, frameSize, palette::kFrame);
    b.AddBox(centre, paneSize, pane);
}

void AddWindowRows(MeshBuilder& b, const glm::vec3& min, const glm::vec3& max,
                   std::initializer_list<float> rows, glm::ivec2 across, const glm::vec2& size,
                   const glm::vec4& pane) {
    for (const float y : rows) {
        for (int i = 0; i < across.x; ++i) {
            // Centres of equal shares of the wall: three windows from -0.3 to 0.3 land at -0.2, 0
            // and 0.2. A count of zero leaves that pair of walls bare.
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

void AddDoor(MeshBuilder& b, float x, float floor, float wallZ, const glm::vec2& size) {
    // Frame and leaf both start at the floor, so the frame shows only at the sides and 0.01 above.
    b.AddBox({x, floor + 0.5f * (size.y + 0.01f), wallZ}, {size.x + 0.016f, size.y + 0.01f, 0.012f},
             palette::kFrame);
    b.AddBox({x, floor + 0.5f * size.y, wallZ}, {size.x, size.y, 0.018f}, palette::kDoor);
}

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
    // Unit vectors down the slope and out of it. Span 0.8 and rise 0.3 give w = 0.4, slope 0.5,
    // down (0.8, -0.6) and out (0.6, 0.8). The span must not be zero, as w is a divisor below.
    const glm::vec2 down(w / slope, -h / slope);
    const glm::vec2 out(h / slope, w / slope);
    const glm::vec2 ridge(0.0f, h);
    const glm::vec2 eaveLow = ridge + down * (slope + roof.eave);
    const glm::vec2 eaveHigh = eaveLow + out * roof.thickness;
    const glm::vec2 ridgeHigh(0.0f, h + roof.thickness * slope / w);
    const float depth = roof.length + 2.0f * roof.gable;
    const std::array<glm::vec2, 4> right{ridge, eaveLow, eaveHigh, ridgeHigh};
    const auto mirror = [](glm::vec2 p) { return glm::vec2(-p.x, p.y); };
    // Mirroring flips the winding, so the points are listed backwards to stay counter-clockwise
    // like the right panel.
    const std::array<glm::vec2, 4> left{mirror(ridgeHigh), mirror(eaveHigh), mirror(eaveLow),
                                        mirror(ridge)};
    b.AddExtrusion(right, depth, roofColor);
    b.AddExtrusion(left, depth, roofColor);
    b.Pop();
}

void AddPanesAround(MeshBuilder& b, float radius, int sides, float startAngle, float y,
                    const glm::vec2& size, const glm::vec4& pane, int every) {
    // Distance to the middle of a face, not to a corner: radius 0.5 with six sides gives 0.433.
    const float apothem = radius * std::cos(kPi / sides);
    // The step must be at least 1, or the loop would not advance.
    for (int i = 0; i < sides; i += every) {
        const float angle = startAngle + (static_cast<float>(i) + 0.5f) * 2.0f * kPi / sides;
        b.Push();
        b.RotateY(angle);
        AddWindow(b, {apothem, y, 0.0f}, 0, size, pane);
        b.Pop();
    }
}

}  // namespace pz::models
