/*
 * Checks that a list of possibly overlapping rectangles is turned into disjoint ones that hold the
 * same pixels of the screen. Each case gives its rectangles and a limit on the size of the cover,
 * and the test counts, pixel by pixel, how many rectangles of either list hold it. A last test
 * checks how a box with fractional corners is widened to whole pixels.
 */
#include <cstddef>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/gl/ScreenCover.h"

namespace pz::test {
namespace {

struct CoverCase {
    const char* name;
    std::vector<PixelRect> rects;
    // An upper limit, not an exact count: a cover with fewer rectangles passes too.
    std::size_t mostRects;  // how many rectangles the cover may take
};

void PrintTo(const CoverCase& c, std::ostream* out) {
    *out << c.name;
}

// Small enough to test every pixel in every case: 48 * 32 = 1536.
constexpr glm::ivec2 kScreen{48, 32};

// The fixed seed gives the same rectangles on each run with one standard library. Corners start up
// to 8 pixels outside the screen and extents may be 0, so clipped, overlapping and empty
// rectangles can all occur.
std::vector<PixelRect> ScatteredRects() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> x(-8, kScreen.x + 4);
    std::uniform_int_distribution<int> y(-8, kScreen.y + 4);
    std::uniform_int_distribution<int> extent(0, 20);
    std::vector<PixelRect> rects;
    for (int i = 0; i < 25; ++i) {
        const glm::ivec2 min{x(random), y(random)};
        rects.push_back({min, min + glm::ivec2(extent(random), extent(random))});
    }
    return rects;
}

class ScreenCoverCase : public ::testing::TestWithParam<CoverCase> {};

// Blended through the cover, each pixel some rectangle holds is blended
// exactly once, and no other pixel at all.
TEST_P(ScreenCoverCase, CoversEachPixelOfTheRectanglesExactlyOnce) {
    const std::vector<PixelRect> cover = DisjointCover(GetParam().rects, kScreen);
    EXPECT_LE(cover.size(), GetParam().mostRects);
    for (int y = 0; y < kScreen.y; ++y) {
        for (int x = 0; x < kScreen.x; ++x) {
            int inRects = 0;
            for (const PixelRect& r : GetParam().rects) {
                inRects += r.Contains({x, y}) ? 1 : 0;
            }
            int inCover = 0;
            for (const PixelRect& r : cover) {
                inCover += r.Contains({x, y}) ? 1 : 0;
            }
            // However many rectangles overlap at a pixel, the cover must hold it once: three there
            // still expect 1, none expects 0.
            ASSERT_EQ(inCover, inRects > 0 ? 1 : 0) << "pixel " << x << ", " << y;
        }
    }
    // The loop above looks only at pixels on the screen, so an empty rectangle or one reaching
    // past the edge would go unnoticed without these checks.
    for (const PixelRect& r : cover) {
        EXPECT_FALSE(r.Empty());
        EXPECT_GE(r.min.x, 0);
        EXPECT_GE(r.min.y, 0);
        EXPECT_LE(r.max.x, kScreen.x);
        EXPECT_LE(r.max.y, kScreen.y);
    }
}

// The limits follow from cutting into horizontal bands. Overlapping gives rows 0 to 5, 5 to 10 and
// 10 to 15, hence 3, the middle one 15 wide. StackedAlike shares its columns and meets at row 10,
// so one rectangle from {4, 4} to {20, 12} is enough.
INSTANTIATE_TEST_SUITE_P(
    Rects, ScreenCoverCase,
    ::testing::Values(CoverCase{"Nothing", {}, 0}, CoverCase{"One", {{{2, 3}, {10, 9}}}, 1},
                      CoverCase{"Twice", {{{2, 3}, {10, 9}}, {{2, 3}, {10, 9}}}, 1},
                      CoverCase{"Apart", {{{0, 0}, {4, 4}}, {{20, 10}, {30, 20}}}, 2},
                      CoverCase{"Overlapping", {{{0, 0}, {10, 10}}, {{5, 5}, {15, 15}}}, 3},
                      CoverCase{"Nested", {{{0, 0}, {20, 20}}, {{5, 5}, {8, 8}}}, 1},
                      CoverCase{"Crossing", {{{10, 0}, {14, 30}}, {{0, 12}, {40, 16}}}, 3},
                      // A button and its shadow below it, as the interface draws them.
                      CoverCase{"StackedAlike", {{{4, 4}, {20, 10}}, {{4, 10}, {20, 12}}}, 1},
                      CoverCase{"PartlyOffScreen", {{{-5, -5}, {5, 5}}, {{40, 28}, {60, 50}}}, 2},
                      CoverCase{"WhollyOffScreen", {{{-9, 2}, {-1, 8}}, {{50, 0}, {60, 10}}}, 0},
                      CoverCase{"EmptyOrInsideOut", {{{5, 5}, {5, 9}}, {{9, 9}, {4, 4}}}, 0},
                      CoverCase{"Scattered", ScatteredRects(), 25 * 25}),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

// The lower corner rounds down and the upper one up, so 2.5 to 10.0 becomes 2 to 10. The second
// box has its corners swapped and a margin of 1, which widens the same result on each side. The
// third has no height and stays empty.
TEST(PixelBounds, HoldsEveryPixelTheBoxTouchesAndTheMargin) {
    EXPECT_EQ(PixelBounds({2.5f, 3.2f}, {10.0f, 7.9f}, 0), (PixelRect{{2, 3}, {10, 8}}));
    EXPECT_EQ(PixelBounds({10.0f, 7.9f}, {2.5f, 3.2f}, 1), (PixelRect{{1, 2}, {11, 9}}));
    EXPECT_EQ(PixelBounds({-1.5f, 0.0f}, {0.5f, 0.0f}, 0), (PixelRect{{-2, 0}, {1, 0}}));
}

}  // namespace
}  // namespace pz::test
