/*
 * Checks how the vignette intensity of a PostProcessVolume is driven, first by Init and then by
 * the two fade processes, one frame at a time. The fixture builds a component with a known
 * starting intensity and records what a fade leaves in the volume after each frame. The
 * parameterised test compares that record with a straight line at the fade speed and requires the
 * exact bound at the end. Separate tests cover the object built from its template and a component
 * that has no volume.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "effects/EffectsFixture.h"
#include "effects/PostProcessing.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/scene/SceneObject.h"

namespace pz {
namespace {

constexpr double kFrame = test::TestEngine::kFrameTime;

class PostProcessingTest : public test::EffectsFixture {
  protected:
    // A component on its own object with its volume holding `intensity`
    // before Init.
    PostProcessing& MakeWithVolume(float intensity) {
        SceneObject& object = t.GetScene().CreateObject("PostProcessing");
        volume = &object.AddComponent<PostProcessVolume>();
        volume->vignetteIntensity = intensity;
        auto& post = object.AddComponent<PostProcessing>();
        // The volume has to be assigned before Init, which throws when there is none.
        post.volume = volume;
        post.Init();
        return post;
    }

    // Runs `fade` to its end and returns the intensity after every frame.
    std::vector<float> RunFade(PostProcessing& post, Process fade) {
        ProcessRef ref = post.StartProcess(std::move(fade));
        // StartProcess has already run the fade's first step, so this entry holds a written value
        // and not the starting one.
        std::vector<float> seen{volume->vignetteIntensity};
        // The cap keeps a fade that never ends from hanging the test; the longest case here needs
        // 54 frames.
        for (int frame = 0; ref.IsRunning() && frame < 600; ++frame) {
            t.Frames(1);
            seen.push_back(volume->vignetteIntensity);
        }
        EXPECT_FALSE(ref.IsRunning());
        return seen;
    }

    PostProcessVolume* volume = nullptr;
};

TEST_F(PostProcessingTest, InitRestsTheVignetteAtItsMinimumWhateverTheProfileHeld) {
    for (const float before : {0.0f, 0.3f, 0.8f, 1.5f}) {
        MakeWithVolume(before);
        EXPECT_EQ(volume->vignetteIntensity, PostProcessing::VIGNETTE_MIN) << "from " << before;
    }
}

TEST_F(PostProcessingTest, TemplateSetsTheVignetteOfItsOwnVolume) {
    PostProcessing& post = Create<PostProcessing>();
    // An ASSERT, because the lines below dereference the volume.
    ASSERT_NE(post.volume.Get(), nullptr);
    EXPECT_EQ(&post.volume->GetSceneObject(), &post.GetSceneObject());
    EXPECT_EQ(post.volume->vignetteIntensity, 0.3f);
}

TEST_F(PostProcessingTest, AMissingVolumeFailsWithVignette) {
    SceneObject& object = t.GetScene().CreateObject("PostProcessing");
    auto& post = object.AddComponent<PostProcessing>();
    try {
        post.Init();
        FAIL() << "Init went through without a volume";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "vignette");
    }
    // No frame runs in between, so the error has to surface at the start of the fade and not in a
    // later update.
    EXPECT_THROW(post.StartProcess(post.ShowVignette()), std::runtime_error);
    EXPECT_THROW(post.StartProcess(post.HideVignetteProcess()), std::runtime_error);
}

struct FadeCase {
    const char* name;
    bool up;
    float from;
    float to;
    int movingFrames;  // frames that write an intermediate value
};

// Test names and failure messages show the case, not the struct's bytes.
void PrintTo(const FadeCase& c, std::ostream* os) {
    *os << c.name;
}

class VignetteFadeTest : public PostProcessingTest,
                         public ::testing::WithParamInterface<FadeCase> {};

TEST_P(VignetteFadeTest, StepsAtItsSpeedAndEndsExactlyOnItsBound) {
    const FadeCase& c = GetParam();
    PostProcessing& post = MakeWithVolume(0.0f);
    t.Frames(1);
    // Set after Init, which would otherwise put the intensity back to its minimum.
    volume->vignetteIntensity = c.from;
    const std::vector<float> seen =
        RunFade(post, c.up ? post.ShowVignette() : post.HideVignetteProcess());
    // seen[0] is the first step's write, then one value per frame; the
    // bound is written once and held for the final frame.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(c.movingFrames) + 2);
    const float step = PostProcessing::VIGNETTE_FADE_SPEED * static_cast<float>(kFrame);
    for (int i = 0; i < c.movingFrames; ++i) {
        // The last moving value may pass the bound: from 0.3 the 53rd step of 0.0133 gives about
        // 1.0067, and only the next write brings it to 1.0.
        EXPECT_NEAR(seen[static_cast<std::size_t>(i)],
                    c.from + (c.up ? 1.0f : -1.0f) * step * (i + 1), 1e-4f);
    }
    // Compared exactly, unlike the steps. A case with no moving frames has just these two entries,
    // so its first write is already the bound.
    EXPECT_EQ(seen[seen.size() - 2], c.to);
    EXPECT_EQ(seen.back(), c.to);
}

// 0.7 of intensity at 0.8 per second: 0.875 s, 52.5 frames of 1/60 s.
INSTANTIATE_TEST_SUITE_P(Cases, VignetteFadeTest,
                         ::testing::Values(FadeCase{"UpFromRest", true, 0.3f, 1.0f, 53},
                                           FadeCase{"DownFromFull", false, 1.0f, 0.3f, 53},
                                           FadeCase{"UpFromHalfway", true, 0.65f, 1.0f, 27},
                                           FadeCase{"UpAlreadyFull", true, 1.0f, 1.0f, 0},
                                           FadeCase{"UpFromAboveFull", true, 1.4f, 1.0f, 0},
                                           FadeCase{"DownAlreadyResting", false, 0.3f, 0.3f, 0},
                                           FadeCase{"DownFromBelowRest", false, 0.1f, 0.3f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pz
