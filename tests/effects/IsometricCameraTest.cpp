#include <gtest/gtest.h>

#include <algorithm>

#include <glm/glm.hpp>

#include "core/GameOptions.h"
#include "effects/EffectsFixture.h"
#include "effects/IsometricCamera.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace pz {
namespace {

class IsometricCameraTest : public test::EffectsFixture {
  protected:
    // A bare rig under the host at a known place, with the given shake settings.
    IsometricCamera& MakeRig(float duration, float decrease) {
        SceneObject& object = t.GetScene().CreateObject("Rig", &host->GetSceneObject());
        object.GetTransform().SetLocalPosition(kRest);
        auto& rig = object.AddComponent<IsometricCamera>();
        rig.shakeDuration = duration;
        rig.decreaseFactor = decrease;
        rig.Init();
        t.Frames(1);  // shakes start inside a frame, which their first step counts
        return rig;
    }

    // Runs frames until `seconds` have passed and returns the last moment,
    // relative to now, at which the rig stood off its rest, and the largest
    // offset seen.
    struct Motion {
        double lastMoving = -1.0;
        float largest = 0.0f;
    };
    Motion Watch(const IsometricCamera& rig, double seconds) {
        Motion motion;
        const double start = Now();
        while (Now() < start + seconds - 1e-9) {
            t.Frames(1);
            const glm::vec3 offset = rig.GetTransform().LocalPosition() - rig.OriginalPos();
            if (glm::length(offset) > 0.0f) {
                motion.lastMoving = Now() - start;
            }
            motion.largest = std::max(motion.largest, glm::length(offset));
        }
        return motion;
    }

    static constexpr glm::vec3 kRest{1.0f, 2.0f, 3.0f};
    static constexpr double kFrame = test::TestEngine::kFrameTime;
};

TEST_F(IsometricCameraTest, ShakesItsOwnObjectAndRemembersItsRestingPlace) {
    IsometricCamera& rig = MakeRig(0.2f, 1.0f);
    EXPECT_EQ(rig.camTransform.Get(), &rig.GetSceneObject());
    EXPECT_EQ(rig.OriginalPos(), kRest);
}

TEST_F(IsometricCameraTest, ShakesAnotherObjectWhenTheTemplateSaysSo) {
    SceneObject& object = t.GetScene().CreateObject("Rig");
    SceneObject& lens = t.GetScene().CreateObject("Lens", &object);
    lens.GetTransform().SetLocalPosition(kRest);
    auto rig = std::make_unique<IsometricCamera>();
    rig->camTransform = &lens;
    object.Attach(std::move(rig));
    auto& attached = *object.GetComponent<IsometricCamera>();
    attached.StartShake();
    Watch(attached, 0.05);
    EXPECT_EQ(object.GetTransform().LocalPosition(), glm::vec3(0.0f));
    EXPECT_NE(lens.GetTransform().LocalPosition(), kRest);
    Watch(attached, 0.3);
    EXPECT_EQ(lens.GetTransform().LocalPosition(), kRest);
}

struct ShakeCase {
    const char* name;
    float duration;
    float decrease;
    double movesFor;  // seconds of game time with an offset
};

// Test names and failure messages show the case, not the struct's bytes.
void PrintTo(const ShakeCase& c, std::ostream* os) {
    *os << c.name;
}

class ShakeLengthTest : public IsometricCameraTest,
                        public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(ShakeLengthTest, MovesWithinItsRadiusForItsTimeAndComesBackExactly) {
    const ShakeCase& c = GetParam();
    IsometricCamera& rig = MakeRig(c.duration, c.decrease);
    rig.StartShake();
    const bool movedAtOnce = rig.GetTransform().LocalPosition() != kRest;
    const Motion motion = Watch(rig, 0.5);
    if (c.movesFor == 0.0) {
        EXPECT_FALSE(movedAtOnce);
        EXPECT_EQ(motion.lastMoving, -1.0);
    } else {
        EXPECT_TRUE(movedAtOnce) << "the first offset is written when the shake starts";
        // The first step counts the frame it starts in; float rounding may
        // add one more step.
        EXPECT_GE(motion.lastMoving, c.movesFor - 2.0 * kFrame - 1e-6);
        EXPECT_LE(motion.lastMoving, c.movesFor + 1e-6);
        EXPECT_LE(motion.largest, rig.shakeAmount + 1e-6f);
        EXPECT_GT(motion.largest, 0.0f);
    }
    EXPECT_EQ(rig.GetTransform().LocalPosition(), kRest);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShakeLengthTest,
                         ::testing::Values(ShakeCase{"Default", 0.2f, 1.0f, 0.2},
                                           ShakeCase{"TwiceAsFast", 0.2f, 2.0f, 0.1},
                                           ShakeCase{"Longer", 0.4f, 1.0f, 0.4},
                                           ShakeCase{"NoDuration", 0.0f, 1.0f, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IsometricCameraTest, OverlappingShakesEndTogetherWithTheLastOne) {
    IsometricCamera& rig = MakeRig(0.2f, 1.0f);
    rig.StartShake();
    t.Seconds(0.1);
    rig.StartShake();
    const Motion motion = Watch(rig, 0.4);
    // The first shake's end writes the rest position, the second moves on
    // until 0.3 s after the first began.
    EXPECT_GE(motion.lastMoving, 0.2 - 2.0 * kFrame - 1e-6);
    EXPECT_LE(motion.lastMoving, 0.2 + 1e-6);
    EXPECT_EQ(rig.GetTransform().LocalPosition(), kRest);
}

TEST_F(IsometricCameraTest, ALandingBuildingShakesTheRig) {
    IsometricCamera& rig = Create<IsometricCamera>();
    const glm::vec3 rest = rig.GetTransform().LocalPosition();
    Event("OnBuildingPlaced").Raise();
    EXPECT_NE(rig.GetTransform().LocalPosition(), rest);
    t.Seconds(0.3);
    EXPECT_EQ(rig.GetTransform().LocalPosition(), rest);
}

TEST_F(IsometricCameraTest, TemplateHoldsTheMainCameraAsAChild) {
    IsometricCamera& rig = Create<IsometricCamera>();
    Camera* camera = Camera::Main(t.GetScene());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetSceneObject().Parent(), &rig.GetSceneObject());
    EXPECT_EQ(camera->GetSceneObject().Name(), "MainCamera");
    EXPECT_TRUE(camera->orthographic);
}

// The picture at 16:9: the board's centre in the middle, the whole board and
// the queue pier inside with a margin, the pier on the board's near-left edge.
TEST_F(IsometricCameraTest, TemplateFramesTheBoardAndTheQueue) {
    Create<IsometricCamera>();
    const Camera& camera = *Camera::Main(t.GetScene());
    constexpr int kWidth = 1280;
    constexpr int kHeight = 720;
    auto screen = [&](float x, float y, float z) {
        return glm::vec2(camera.WorldToScreenPoint({x, y, z}, kWidth, kHeight));
    };
    const glm::vec2 centre = screen(1.5f, 0.0f, 2.0f);
    EXPECT_NEAR(centre.x, kWidth / 2.0f, 1.0f);
    EXPECT_NEAR(centre.y, kHeight / 2.0f, 1.0f);

    float left = kWidth;
    float right = 0.0f;
    const glm::vec3 corners[] = {{-0.5f, 0.0f, -0.5f}, {4.5f, 0.0f, -0.5f},   {-0.5f, 0.0f, 4.5f},
                                 {4.5f, 0.0f, 4.5f},   {-1.45f, -0.5f, 0.5f}, {-1.45f, -0.5f, 3.5f},
                                 {4.5f, -0.8f, 4.5f},  {-0.5f, 3.0f, -0.5f}};
    for (const glm::vec3& corner : corners) {
        const glm::vec2 p = screen(corner.x, corner.y, corner.z);
        EXPECT_GT(p.x, 0.05f * kWidth);
        EXPECT_LT(p.x, 0.95f * kWidth);
        EXPECT_GT(p.y, 0.05f * kHeight);
        EXPECT_LT(p.y, 0.95f * kHeight);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    // The board and pier take a good part of the width, leaving room around.
    EXPECT_GT(right - left, 0.35f * kWidth);
    EXPECT_LT(right - left, 0.75f * kWidth);
    // The pier lies left of the board's centre and nearer the viewer (lower).
    const glm::vec2 pier = screen(-1.0f, -0.5f, 2.0f);
    EXPECT_LT(pier.x, centre.x);
    EXPECT_GT(pier.y, centre.y);
}

// Reduced motion, chosen even while a game runs, keeps the camera still
// from the next shake on; turned off again, shakes come back.
TEST_F(IsometricCameraTest, ReducedMotionStopsTheShake) {
    GameOptions options(nullptr, t.console, {"en"});
    t.engine.Context().Provide<GameOptions>(options);
    IsometricCamera& rig = MakeRig(0.2f, 1.0f);
    ASSERT_TRUE(options.Set(GameOptions::REDUCED_MOTION, "true"));
    rig.StartShake();
    EXPECT_LT(Watch(rig, 0.5).lastMoving, 0.0) << "the rig moved";
    ASSERT_TRUE(options.Set(GameOptions::REDUCED_MOTION, "false"));
    rig.StartShake();
    EXPECT_GT(Watch(rig, 0.5).largest, 0.0f) << "the shake did not come back";
}

}  // namespace
}  // namespace pz
