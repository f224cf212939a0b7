/*
 * Checks the functions behind the quality settings with fixed inputs: preference names read back,
 * the cost of the levels against each other, single steps between levels, and the telling of a
 * software renderer by its name. Each test stands alone, shares no state with the others and
 * creates no window or renderer.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/render/RenderQuality.h"

namespace pz::test {
namespace {

TEST(RenderQualityTest, PreferencesReadBackFromTheirNames) {
    for (const QualityPreference preference :
         {QualityPreference::Auto, QualityPreference::Low, QualityPreference::Medium,
          QualityPreference::High}) {
        EXPECT_EQ(ParseQualityPreference(QualityName(preference)), preference)
            << QualityName(preference);
    }
}

TEST(RenderQualityTest, OtherWordsAreNoPreference) {
    // Parsing is exact: a capital, a space on either side or a trailing line break makes the word
    // unknown, and the answer is then nullopt rather than some default level.
    for (const char* text : {"", "High", "LOW", " low", "low ", "ultra", "0", "medium\n"}) {
        EXPECT_EQ(ParseQualityPreference(text), std::nullopt) << '"' << text << '"';
    }
}

TEST(RenderQualityTest, EachLevelCostsLessThanTheOneAbove) {
    const RenderQuality low = RenderQuality::For(QualityLevel::Low);
    const RenderQuality medium = RenderQuality::For(QualityLevel::Medium);
    const RenderQuality high = RenderQuality::For(QualityLevel::High);
    // The full picture, as it always was.
    EXPECT_EQ(high, (RenderQuality{4, false, 1.0f, 4}));
    // Medium has to save samples but may keep the full world scale, hence one strict and one loose
    // comparison.
    EXPECT_LT(medium.msaaSamples, high.msaaSamples);
    EXPECT_LE(medium.worldScale, high.worldScale);
    EXPECT_EQ(low.msaaSamples, 0);
    EXPECT_TRUE(low.smoothPass) << "without MSAA the edges are smoothed by the pass";
    EXPECT_LT(low.worldScale, medium.worldScale);
    EXPECT_GE(low.worldScale, 0.5f);
    EXPECT_EQ(low.shadowTaps, 1);
    // Losing the samples turns the smoothing pass on in exchange and leaves the world scale alone.
    const RenderQuality granted4 = medium.WithoutMsaa();
    EXPECT_EQ(granted4.msaaSamples, 0);
    EXPECT_TRUE(granted4.smoothPass);
    EXPECT_EQ(granted4.worldScale, medium.worldScale);
}

TEST(RenderQualityTest, StepsStopAtTheEnds) {
    EXPECT_EQ(StepDown(QualityLevel::High), QualityLevel::Medium);
    EXPECT_EQ(StepDown(QualityLevel::Medium), QualityLevel::Low);
    EXPECT_EQ(StepDown(QualityLevel::Low), QualityLevel::Low);
    EXPECT_EQ(StepUp(QualityLevel::Low), QualityLevel::Medium);
    EXPECT_EQ(StepUp(QualityLevel::High), QualityLevel::High);
}

TEST(RenderQualityTest, SoftwareRenderersAreKnownByName) {
    struct Case {
        const char* renderer;
        bool software;
    };
    // The AMD name contains "LLVM" just as the llvmpipe one does, yet it is hardware, so that word
    // alone must not decide.
    for (const Case& c :
         {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
          Case{"Mesa X11 swrast", true}, Case{"Microsoft Basic Render Driver (Software)", true},
          Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
          Case{"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
          Case{"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.7)", false}, Case{"", false}}) {
        EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.software) << c.renderer;
    }
}

}  // namespace
}  // namespace pz::test
