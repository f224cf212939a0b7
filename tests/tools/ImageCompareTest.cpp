/*
 * Checks CompareImages on pictures made in memory and on stored screenshots. Sample() builds one
 * fixed picture, the tests alter copies of it in a known way, and the mean differences per channel
 * and the ssim value are held against what that change must give. The last test reads PNG files
 * instead, so it passes only while the quality screenshots lie in docs/screenshots. The tests
 * share no state.
 */
#include "ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/render/ImageIo.h"

namespace pz {
namespace {

// A picture with some structure: a gradient with a bright square in it.
Image Sample(int width = 32, int height = 24) {
    // At the default 32 x 24 the red ramp ends at 4 * 31 = 124 and the green one at 5 * 23 = 115,
    // well below the square's 240 and 230. From a width of 65 on, 4 * x passes 255 and the cast
    // wraps it.
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width * height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.rgba[static_cast<std::size_t>(y * width + x) * 4];
            const bool square = x >= 8 && x < 20 && y >= 6 && y < 16;
            p[0] = static_cast<std::uint8_t>(square ? 240 : 4 * x);
            p[1] = static_cast<std::uint8_t>(square ? 230 : 5 * y);
            p[2] = static_cast<std::uint8_t>(square ? 220 : 100);
            p[3] = 255;
        }
    }
    return image;
}

TEST(ImageCompareTest, TheSamePictureIsNoDifference) {
    const std::optional<ImageComparison> same = CompareImages(Sample(), Sample(), nullptr);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->WorstMeanAbsolute(), 0.0);
    EXPECT_DOUBLE_EQ(same->ssim, 1.0);
}

TEST(ImageCompareTest, EachChannelIsMeasuredOnItsOwn) {
    Image brighter = Sample();
    for (std::size_t i = 0; i < brighter.rgba.size(); i += 4) {
        // Blue is 100 or 220 in the sample, so adding 10 never wraps and the mean comes to exactly
        // 10.
        brighter.rgba[i + 2] = static_cast<std::uint8_t>(brighter.rgba[i + 2] + 10);  // blue only
    }
    const std::optional<ImageComparison> c = CompareImages(Sample(), brighter, nullptr);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->meanAbsolute[0], 0.0);
    EXPECT_EQ(c->meanAbsolute[1], 0.0);
    EXPECT_DOUBLE_EQ(c->meanAbsolute[2], 10.0);
    EXPECT_DOUBLE_EQ(c->WorstMeanAbsolute(), 10.0);
}

TEST(ImageCompareTest, ALostShapeCostsSimilarityABlurLittle) {
    Image noSquare = Sample();
    Image blurred = Sample();
    const Image original = Sample();
    for (int y = 6; y < 16; ++y) {
        for (int x = 8; x < 20; ++x) {
            std::uint8_t* p = &noSquare.rgba[static_cast<std::size_t>(y * 32 + x) * 4];
            // Writes the bare gradient, by the same formulas as Sample(), over the 12 x 10 pixels
            // of the square.
            p[0] = static_cast<std::uint8_t>(4 * x);
            p[1] = static_cast<std::uint8_t>(5 * y);
            p[2] = 100;
        }
    }
    // Every pixel the average of itself and its right neighbour.
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x + 1 < 32; ++x) {
            for (int c = 0; c < 3; ++c) {
                // i + 4 is the same channel one pixel to the right. Reading from the untouched
                // original keeps the averages from feeding into each other; at x = 7, just left of
                // the square, red becomes (28 + 240) / 2 = 134. The last column has no right
                // neighbour and stays as it was.
                const std::size_t i = static_cast<std::size_t>(y * 32 + x) * 4 + c;
                blurred.rgba[i] =
                    static_cast<std::uint8_t>((original.rgba[i] + original.rgba[i + 4]) / 2);
            }
        }
    }
    const double lost = CompareImages(original, noSquare, nullptr)->ssim;
    const double soft = CompareImages(original, blurred, nullptr)->ssim;
    EXPECT_LT(lost, 0.8);
    EXPECT_LT(lost, soft - 0.1);
    EXPECT_GT(soft, 0.85);
    EXPECT_LT(soft, 1.0);
}

TEST(ImageCompareTest, PicturesOfAnotherSizeOrNoneAreRefused) {
    std::string error;
    EXPECT_FALSE(CompareImages(Sample(), Sample(32, 25), &error));
    EXPECT_NE(error.find("32x24 and 32x25"), std::string::npos) << error;
    // Two default images agree in size, so this refusal cannot come from the mismatch tested
    // above.
    EXPECT_FALSE(CompareImages(Image{}, Image{}, &error));
    EXPECT_NE(error.find("empty"), std::string::npos) << error;
}

// The screenshots of the cheaper levels (scripts/take-quality-screenshots)
// against the full picture of the same scene.
TEST(ImageCompareTest, TheCheaperLevelsStayCloseToTheFullPicture) {
    const std::filesystem::path dir =
        std::filesystem::path(PLAZORA_TEST_DIR) / ".." / "docs" / "screenshots";
    const std::optional<Image> high = LoadPng(dir / "quality-high.png");
    ASSERT_TRUE(high);
    struct Level {
        const char* file;
        double mostMeanAbsolute;
        double leastSsim;
    };
    for (const Level& level :
         {Level{"quality-medium.png", 2.0, 0.95}, Level{"quality-low.png", 3.0, 0.90}}) {
        const std::optional<Image> picture = LoadPng(dir / level.file);
        ASSERT_TRUE(picture) << level.file;
        std::string error;
        const std::optional<ImageComparison> c = CompareImages(*high, *picture, &error);
        ASSERT_TRUE(c) << level.file << ": " << error;
        EXPECT_LE(c->WorstMeanAbsolute(), level.mostMeanAbsolute) << level.file;
        EXPECT_GE(c->ssim, level.leastSsim) << level.file;
    }
}

}  // namespace
}  // namespace pz
