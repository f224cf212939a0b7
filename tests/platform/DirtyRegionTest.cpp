/*
 * Checks the pixel rectangles that DirtyRegion reports for boxes given as eight corners and a
 * matrix. A table of boxes goes through an identity matrix, so the expected pixels can be worked
 * out by hand; a second test uses a perspective matrix with boxes in front of and around the eye.
 * Reset has to set the picture size before anything is added.
 */
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/DirtyRegion.h"

namespace pz {

// GoogleTest finds PrintTo by argument-dependent lookup, so it stays in pz, outside the anonymous
// namespace. The first case prints as 104x29+48+48.
void PrintTo(const PixelRect& r, std::ostream* out) {
    *out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

namespace test {
namespace {

std::array<glm::vec3, 8> Box(glm::vec3 low, glm::vec3 high) {
    std::array<glm::vec3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick low or high per axis: i = 5 gives high.x, low.y, high.z.
        corners[static_cast<std::size_t>(i)] = {(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y,
                                                (i & 4) ? high.z : low.z};
    }
    return corners;
}

// Clip space is the picture itself: x and y from -1 to 1 over 200 x 100 pixels.
const glm::mat4 kFlat{1.0f};

struct BoxCase {
    const char* name;
    glm::vec3 low;
    glm::vec3 high;
    // Empty when even the padded box misses the picture: x from 1.2 starts at pixel 220, or 218
    // with padding, past the width of 200.
    std::vector<PixelRect> rects;
};

void PrintTo(const BoxCase& c, std::ostream* out) {
    *out << c.name;
}

class DirtyRegionBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(DirtyRegionBox, CoversTheBoxPaddedAndClampedToThePicture) {
    DirtyRegion region;
    region.Reset(200, 100);
    region.AddBox(kFlat, Box(GetParam().low, GetParam().high));
    EXPECT_EQ(region.Rects(), GetParam().rects);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, DirtyRegionBox,
    ::testing::Values(
        // x -0.5..0.5 is pixels 50..150, y 0..0.5 is rows 50..75; two pixels of padding.
        BoxCase{"Inside", {-0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.0f}, {{48, 48, 104, 29}}},
        BoxCase{"OverTheLeftEdge", {-3.0f, -0.25f, 0.0f}, {-0.75f, 0.25f, 0.0f}, {{0, 35, 27, 30}}},
        BoxCase{"LargerThanThePicture", {-5, -5, 0}, {5, 5, 0}, {{0, 0, 200, 100}}},
        BoxCase{"OffToTheRight", {1.2f, -0.5f, 0.0f}, {2.0f, 0.5f, 0.0f}, {}},
        BoxCase{"Below", {-0.5f, -3.0f, 0.0f}, {0.5f, -1.5f, 0.0f}, {}}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(DirtyRegion, ABoxReachingBehindTheEyeDirtiesEverythingOnce) {
    const glm::mat4 perspective = glm::perspective(1.0f, 2.0f, 0.1f, 50.0f);
    DirtyRegion region;
    region.Reset(200, 100);
    region.AddBox(perspective, Box({-1, -1, -6}, {1, 1, -4}));  // in front
    ASSERT_EQ(region.Rects().size(), 1u);
    EXPECT_LT(region.Rects()[0].width, 200);
    // Corners at z = 1 get w = -1 from this matrix and have no usable place in the picture, so the
    // region becomes the whole of it and the next box adds no second rectangle.
    region.AddBox(perspective, Box({-1, -1, -1}, {1, 1, 1}));  // around the eye
    region.AddBox(perspective, Box({-1, -1, -6}, {1, 1, -4}));
    EXPECT_EQ(region.Rects(), (std::vector<PixelRect>{{0, 0, 200, 100}}));
    region.Reset(64, 32);
    EXPECT_TRUE(region.Rects().empty());
    region.AddAll();
    EXPECT_EQ(region.Rects(), (std::vector<PixelRect>{{0, 0, 64, 32}}));
}

}  // namespace
}  // namespace test
}  // namespace pz
