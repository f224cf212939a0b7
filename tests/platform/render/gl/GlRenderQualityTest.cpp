#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "app/GameFacts.h"
#include "platform/base/Console.h"
#include "platform/render/Font.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/gl/GlRenderer.h"
#include "support/GlStudioSuite.h"
#include "support/SampleFrame.h"

namespace pz {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Difference {
    int worst = 0;
    std::size_t channels = 0;  // that differ at all
};

Difference Compare(const Image& a, const Image& b, int x0 = 0, int y0 = 0, int x1 = kWidth,
                   int y1 = kHeight) {
    Difference difference;
    if (a.width != b.width || a.height != b.height) {
        return {256, a.rgba.size() + b.rgba.size()};
    }
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) +
                                   static_cast<std::size_t>(x)) *
                                  4;
            for (std::size_t c = 0; c < 3; ++c) {
                const int d = std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
                difference.channels += d > 0 ? 1 : 0;
                difference.worst = std::max(difference.worst, d);
            }
        }
    }
    return difference;
}

// A renderer made for one picture at one level: nothing kept, nothing of
// another level's buffers. Its own font, since a font's new glyphs reach one
// renderer.
Image DrawnAnew(Console& console, QualityPreference level, const RenderFrame& frame) {
    Font font(console, GameFacts::Fonts());
    GlRenderer renderer(font, console, level);
    renderer.Draw(frame);
    EXPECT_FALSE(renderer.ReusedWorld());
    return renderer.ReadPixels();
}

// One window for the suite; its renderer is put back to the full picture
// after every test.
class GuiRenderQuality : public test::GlStudioSuite<kWidth, kHeight> {
  protected:
    void TearDown() override {
        if (HasStudio()) {
            Studio().GetRenderer().SetQualityPreference(QualityPreference::High);
        }
    }
};

struct LevelChange {
    QualityPreference from;
    QualityPreference to;
};

void PrintTo(const LevelChange& change, std::ostream* out) {
    *out << QualityName(change.from) << " to " << QualityName(change.to);
}

class GuiRenderQualityChange : public GuiRenderQuality,
                               public ::testing::WithParamInterface<LevelChange> {};

// The world kept at one level is never put back at another, and the
// buffers of the old level are not drawn into at the new one.
TEST_P(GuiRenderQualityChange, TheFirstFrameAfterAChangeLooksLikeOneDrawnAnew) {
    const test::SampleMeshes meshes;
    RenderFrame frame = test::MakeSampleFrame(meshes);
    // The interface is kept apart, at the window's resolution at every level.
    frame.ui.clear();
    GlRenderer& renderer = Studio().GetRenderer();
    renderer.SetQualityPreference(GetParam().from);
    Render(frame);
    Render(frame);
    const Image before = Render(frame);
    ASSERT_TRUE(renderer.ReusedWorld()) << "the world at the first level is kept";

    renderer.SetQualityPreference(GetParam().to);
    const Image after = Render(frame);
    EXPECT_FALSE(renderer.ReusedWorld());
    EXPECT_EQ(renderer.ActiveQuality(), *PinnedLevel(GetParam().to));
    const Image anew = DrawnAnew(Studio().GetConsole(), GetParam().to, frame);
    const Difference fromAnew = Compare(after, anew);
    EXPECT_EQ(fromAnew.worst, 0) << fromAnew.channels << " channels differ";
    EXPECT_GT(Compare(after, before).channels, 1000u) << "the levels draw different pictures";

    // Kept again at the new level, and still the same picture.
    Render(frame);
    const Image kept = Render(frame);
    EXPECT_TRUE(renderer.ReusedWorld());
    const Difference keptDifference = Compare(kept, anew);
    if (GetParam().to == QualityPreference::High) {
        // Over the kept full picture the particles are drawn single-sampled
        // (GuiRenderer.AKeptWorldLooksLikeOneDrawnAnew): their outline differs.
        EXPECT_LE(keptDifference.channels, 1500u);
    } else {
        EXPECT_EQ(keptDifference.worst, 0) << keptDifference.channels << " channels differ";
    }
}

INSTANTIATE_TEST_SUITE_P(
    GuiLevels, GuiRenderQualityChange,
    ::testing::Values(LevelChange{QualityPreference::High, QualityPreference::Low},
                      LevelChange{QualityPreference::Low, QualityPreference::Medium},
                      LevelChange{QualityPreference::Medium, QualityPreference::High},
                      LevelChange{QualityPreference::Low, QualityPreference::High},
                      LevelChange{QualityPreference::High, QualityPreference::Medium}),
    [](const ::testing::TestParamInfo<LevelChange>& info) {
        return std::string(QualityName(info.param.from)) + "_to_" +
               std::string(QualityName(info.param.to));
    });

TEST_F(GuiRenderQuality, TheInterfaceIsDrawnAtTheWindowsResolutionAtEveryLevel) {
    const test::SampleMeshes meshes;
    RenderFrame frame = test::MakeSampleFrame(meshes);
    // An opaque panel with text over the world.
    UiDraw panel;
    panel.image.topLeft = {40.0f, 40.0f};
    panel.image.size = {360.0f, 120.0f};
    panel.image.sprite.shape = SpriteShape::Rectangle;
    panel.image.color = {0.95f, 0.9f, 0.8f, 1.0f};
    frame.ui.push_back(panel);
    UiDraw text;
    text.kind = UiDraw::Kind::Text;
    text.text.utf8 = "Population 12345";
    text.text.topLeft = {60.0f, 60.0f};
    text.text.size = {320.0f, 80.0f};
    text.text.pixelHeight = 30.0f;
    text.text.color = {0.2f, 0.1f, 0.05f, 1.0f};
    frame.ui.push_back(text);
    GlRenderer& renderer = Studio().GetRenderer();
    renderer.SetQualityPreference(QualityPreference::High);
    const Image high = Render(frame);
    for (const QualityPreference level : {QualityPreference::Medium, QualityPreference::Low}) {
        renderer.SetQualityPreference(level);
        const Image image = Render(frame);
        const glm::ivec2 world = renderer.WorldSize();
        EXPECT_LT(world.x, kWidth) << QualityName(level) << ": the world is drawn smaller";
        EXPECT_NEAR(static_cast<float>(world.x) / static_cast<float>(world.y),
                    static_cast<float>(kWidth) / static_cast<float>(kHeight), 0.01f);
        // Inside the panel (clear of its smoothed rim) every pixel is the
        // interface's own, whatever the world under it was drawn at.
        const Difference panelDifference = Compare(image, high, 44, 44, 396, 156);
        EXPECT_EQ(panelDifference.worst, 0)
            << QualityName(level) << ": " << panelDifference.channels << " channels differ";
        EXPECT_GT(Compare(image, high).channels, 1000u) << "the world itself is drawn otherwise";
    }
}

TEST_F(GuiRenderQuality, EachLevelKeepsCloseToTheFullPicture) {
    const test::SampleMeshes meshes;
    RenderFrame frame = test::MakeSampleWorldFrame(meshes);
    GlRenderer& renderer = Studio().GetRenderer();
    renderer.SetQualityPreference(QualityPreference::High);
    const Image high = Render(frame);
    for (const QualityPreference level : {QualityPreference::Medium, QualityPreference::Low}) {
        renderer.SetQualityPreference(level);
        const Image image = Render(frame);
        double sum = 0.0;
        for (std::size_t i = 0; i < image.rgba.size(); ++i) {
            if (i % 4 != 3) {
                sum += std::abs(int(image.rgba[i]) - int(high.rgba[i]));
            }
        }
        const double mean = sum / (static_cast<double>(image.rgba.size()) * 0.75);
        // Edges soften; nothing moves, darkens or goes missing.
        EXPECT_LT(mean, 3.0) << QualityName(level);
    }
}

TEST_F(GuiRenderQuality, MediumNeverDrawsMoreSamplesThanItAsks) {
    GlRenderer& renderer = Studio().GetRenderer();
    renderer.SetQualityPreference(QualityPreference::Medium);
    const test::SampleMeshes meshes;
    Render(test::MakeSampleFrame(meshes));
    const RenderQuality& quality = renderer.ActiveRenderQuality();
    const int asked = RenderQuality::For(QualityLevel::Medium).msaaSamples;
    EXPECT_LE(renderer.MsaaSamples(), asked);
    if (quality.msaaSamples == 0) {
        EXPECT_TRUE(quality.smoothPass) << "without the samples the pass smooths the edges";
    }
}

struct Move {
    const char* name;
    std::function<void(RenderFrame&)> apply;
    bool redraws;  // the shadow map
};

void PrintTo(const Move& move, std::ostream* out) {
    *out << move.name;
}

class GuiShadowMapMove : public GuiRenderQuality, public ::testing::WithParamInterface<Move> {};

TEST_P(GuiShadowMapMove, TheMapIsDrawnAgainOnlyWhenTheLightOrACasterMoved) {
    const test::SampleMeshes meshes;
    RenderFrame frame = test::MakeSampleWorldFrame(meshes);
    GlRenderer& renderer = Studio().GetRenderer();
    Render(frame);
    EXPECT_TRUE(renderer.DrewShadowMap());
    GetParam().apply(frame);
    const Image image = Render(frame);
    EXPECT_FALSE(renderer.ReusedWorld());
    EXPECT_EQ(renderer.DrewShadowMap(), GetParam().redraws);
    const Image anew = DrawnAnew(Studio().GetConsole(), QualityPreference::High, frame);
    const Difference difference = Compare(image, anew);
    EXPECT_EQ(difference.worst, 0) << difference.channels << " channels differ";
}

// A caster in flight over several frames: after the first, the frames draw
// only it over the kept map of the others, and each looks exactly as one
// drawn whole by a fresh renderer.
TEST_F(GuiRenderQuality, AFlyingCasterIsTheOnlyOneTheShadowMapDrawsAgain) {
    const test::SampleMeshes meshes;
    RenderFrame frame = test::MakeSampleWorldFrame(meshes);
    GlRenderer& renderer = Studio().GetRenderer();
    Render(frame);
    const ShadowMapWork first = renderer.LastShadowWork();
    ASSERT_GT(first.drawnCasters, 2) << "the sample needs a few casters";
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        frame.meshes[1].model =
            glm::translate(glm::mat4(1.0f), glm::vec3(0, 0.1f, 0)) * frame.meshes[1].model;
        const Image image = Render(frame);
        const ShadowMapWork work = renderer.LastShadowWork();
        EXPECT_EQ(work.drawnCasters, 1);
        EXPECT_EQ(work.keptRedrawn, step == 1) << "the kept map is made once";
        if (step == 1) {
            EXPECT_EQ(work.keptCasters, first.drawnCasters - 1);
        }
        const Image anew = DrawnAnew(Studio().GetConsole(), QualityPreference::High, frame);
        const Difference difference = Compare(image, anew);
        EXPECT_EQ(difference.worst, 0) << difference.channels << " channels differ";
    }
}

// The sample with its glow drawn over the world, large and half behind the
// yellow box as seen from the camera.
RenderFrame GlowFrame(const test::SampleMeshes& meshes) {
    RenderFrame frame = test::MakeSampleWorldFrame(meshes);
    WorldSpriteDraw& glow = frame.worldSprites.at(2);
    glow.model = test::Placed({0.6f, -0.045f, 2.4f}, {1.8f, 1.0f, 1.8f});
    glow.overWorld = true;
    return frame;
}

// The pixels where `image` differs from `without` the glow, the glow's
// visible area.
std::size_t GlowPixels(const Image& image, const Image& without) {
    std::size_t pixels = 0;
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(int(image.rgba[i + c]) - int(without.rgba[i + c])) > 6) {
                ++pixels;
                break;
            }
        }
    }
    return pixels;
}

class GuiGlowOverWorld : public GuiRenderQuality,
                         public ::testing::WithParamInterface<QualityPreference> {};

// Drawn over the world, a glow is hidden by what stands in front of it as
// one drawn with the world is, though no depth buffer of the world's own
// is there (the world is drawn smaller than the window, or kept).
TEST_P(GuiGlowOverWorld, WhatStandsInFrontHidesItAsItHidesOneInTheWorld) {
    const test::SampleMeshes meshes;
    Console& console = Studio().GetConsole();
    const QualityPreference level = GetParam();
    RenderFrame frame = GlowFrame(meshes);
    RenderFrame without = frame;
    without.worldSprites.erase(without.worldSprites.begin() + 2);
    RenderFrame inWorld = frame;
    inWorld.worldSprites[2].overWorld = false;
    RenderFrame unhidden = inWorld;
    unhidden.worldSprites[2].depthTest = false;

    const Image none = DrawnAnew(console, level, without);
    const std::size_t over = GlowPixels(DrawnAnew(console, level, frame), none);
    const std::size_t within = GlowPixels(DrawnAnew(console, level, inWorld), none);
    const std::size_t all = GlowPixels(DrawnAnew(console, level, unhidden), none);
    ASSERT_GT(all, within + 2000) << "the box must hide a good part of the glow";
    const std::size_t hidden = all - within;
    EXPECT_LT(over > within ? over - within : within - over, hidden / 10)
        << "over the world " << over << " pixels, in it " << within << ", unhidden " << all;
}

// A glow fading over a board at rest leaves the world kept: every frame
// puts it back and draws only the glow, and looks as one drawn anew.
TEST_P(GuiGlowOverWorld, FadingItKeepsTheWorld) {
    const test::SampleMeshes meshes;
    const QualityPreference level = GetParam();
    RenderFrame frame = GlowFrame(meshes);
    GlRenderer& renderer = Studio().GetRenderer();
    renderer.SetQualityPreference(level);
    Render(frame);
    Render(frame);
    for (const float alpha : {0.2f, 0.5f, 1.0f}) {
        SCOPED_TRACE("alpha " + std::to_string(alpha));
        frame.worldSprites[2].color.a = alpha;
        const Image image = Render(frame);
        EXPECT_TRUE(renderer.ReusedWorld());
        const Difference difference =
            Compare(image, DrawnAnew(Studio().GetConsole(), level, frame));
        if (level == QualityPreference::High) {
            // Over the kept full picture the glow is drawn single-sampled:
            // the box's outline across it differs, as the particles' does.
            EXPECT_LE(difference.channels, 1500u);
        } else {
            EXPECT_EQ(difference.worst, 0) << difference.channels << " channels differ";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(GuiLevels, GuiGlowOverWorld,
                         ::testing::Values(QualityPreference::High, QualityPreference::Medium,
                                           QualityPreference::Low),
                         [](const ::testing::TestParamInfo<QualityPreference>& info) {
                             return std::string(QualityName(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(
    GuiMoves, GuiShadowMapMove,
    ::testing::Values(
        Move{"CameraNudged",
             [](RenderFrame& f) {
                 f.cameraPosition += glm::vec3(0.05f, 0.0f, 0.0f);
                 f.view = glm::translate(f.view, glm::vec3(-0.05f, 0.0f, 0.0f));
             },
             false},
        Move{"OnlyTheTintChanged",
             [](RenderFrame& f) {
                 f.meshes[1].tint = {1, 0.5f, 0.5f, 1};
             },
             false},
        Move{"CasterLifted",
             [](RenderFrame& f) {
                 f.meshes[1].model =
                     glm::translate(glm::mat4(1.0f), glm::vec3(0, 0.3f, 0)) * f.meshes[1].model;
             },
             true},
        Move{"CasterSwappedForAnotherMesh",
             [](RenderFrame& f) {
                 f.meshes[1].mesh = test::MakeBox({1, 1, 1, 1});
             },
             true},
        Move{"LightTurned",
             [](RenderFrame& f) {
                 f.lightDirection = {-0.4f, -1.0f, 0.6f};
             },
             true},
        Move{"CasterGone", [](RenderFrame& f) { f.meshes.erase(f.meshes.begin() + 2); }, true},
        Move{"CasterStopsCasting", [](RenderFrame& f) { f.meshes[1].castsShadow = false; }, true}),
    [](const ::testing::TestParamInfo<Move>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pz
