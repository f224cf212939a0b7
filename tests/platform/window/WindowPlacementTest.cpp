/*
 * Checks WindowPlacement's three static calculations with plain numbers, so no window or display
 * is opened. The first two tests walk tables of cases, and the name of a case is printed when it
 * fails. They pin the first size, whether a remembered position can still be reached, and how a
 * stored size is fitted.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/window/WindowPlacement.h"

namespace pz {
namespace {

constexpr glm::ivec2 kMinimum{800, 500};

struct FirstSizeCase {
    const char* what;
    ScreenRect usable;
    glm::ivec2 screen;
    glm::ivec2 expected;
};

// 70 % of the 1040 usable rows is 728, and 728 * 1920 / 1080 gives 1294 columns. A usable height
// of 700 gives 871 x 490, and the minimum then lifts 490 to 500, so the aspect gives way to the
// minimum.
TEST(WindowPlacementTest, AFirstWindowTakesAboutSeventyPercentAtTheScreensAspect) {
    const FirstSizeCase cases[] = {
        {"full HD, a panel of 40 px", {{0, 40}, {1920, 1040}}, {1920, 1080}, {1294, 728}},
        {"1280 x 720, no panel", {{0, 0}, {1280, 720}}, {1280, 720}, {896, 504}},
        {"4K", {{0, 0}, {3840, 2160}}, {3840, 2160}, {2688, 1512}},
        {"a tall panel bounds the height", {{0, 0}, {1920, 700}}, {1920, 1080}, {871, 500}},
        {"portrait", {{0, 0}, {1080, 1920}}, {1080, 1920}, {800, 1344}},
        {"smaller than the minimum: the whole area", {{0, 0}, {640, 480}}, {640, 480}, {640, 480}},
        {"70 % under the minimum: the minimum", {{0, 0}, {1024, 600}}, {1024, 600}, {800, 500}},
        {"no usable area known", {{0, 0}, {0, 0}}, {0, 0}, kMinimum},
    };
    for (const FirstSizeCase& c : cases) {
        EXPECT_EQ(WindowPlacement::FirstSize(c.usable, c.screen, kMinimum), c.expected) << c.what;
    }
}

TEST(WindowPlacementTest, ARememberedPositionCountsOnlyWhereThePlayerCanReachIt) {
    const std::vector<ScreenRect> one{{{0, 0}, {1920, 1080}}};
    const std::vector<ScreenRect> two{{{0, 0}, {1920, 1080}}, {{1920, 0}, {1280, 1024}}};
    const glm::ivec2 size{1000, 600};
    struct Case {
        const char* what;
        glm::ivec2 position;
        // A reference, so the rows share the two lists above. The temporary list of the last row
        // lives as long as the array.
        const std::vector<ScreenRect>& screens;
        bool reachable;
    };
    const Case cases[] = {
        {"centred", {460, 240}, one, true},
        {"on the second screen", {2100, 100}, two, true},
        {"where a second screen was", {2100, 100}, one, false},
        {"far off", {-5000, -5000}, one, false},
        {"100 px still on the right edge", {1820, 0}, one, true},
        {"99 px on the right edge", {1821, 0}, one, false},
        {"40 px on the bottom edge", {0, 1040}, one, true},
        {"39 px on the bottom edge", {0, 1041}, one, false},
        {"half above the top", {0, -300}, one, true},
        {"no screens known", {0, 0}, {}, false},
    };
    // The window is 1000 x 600, so x = 1820 leaves 1920 - 1820 = 100 columns on the screen, and y
    // = 1040 leaves 40 rows.
    for (const Case& c : cases) {
        EXPECT_EQ(WindowPlacement::Reachable({c.position, size}, c.screens), c.reachable) << c.what;
    }
}

TEST(WindowPlacementTest, AStoredSizeIsFittedToTheUsableArea) {
    const ScreenRect usable{{0, 0}, {1600, 860}};
    EXPECT_EQ(WindowPlacement::Fit({1280, 720}, usable, kMinimum), glm::ivec2(1280, 720));
    EXPECT_EQ(WindowPlacement::Fit({16384, 16384}, usable, kMinimum), glm::ivec2(1600, 860));
    EXPECT_EQ(WindowPlacement::Fit({100, 100}, usable, kMinimum), kMinimum);
    // An empty area sets no upper bound: 2000 stays, while 100 still rises to 500.
    EXPECT_EQ(WindowPlacement::Fit({2000, 100}, {}, kMinimum), glm::ivec2(2000, 500));
}

}  // namespace
}  // namespace pz
