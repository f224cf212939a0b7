#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/gl/ViewMath.h"

namespace pz::test {
namespace {

constexpr int kMapTexels = 1024;

Bounds UnitBox() {
    Bounds box;
    box.Add({-0.5f, -0.5f, -0.5f});
    box.Add({0.5f, 0.5f, 0.5f});
    return box;
}

glm::mat4 At(const glm::vec3& position) {
    return glm::translate(glm::mat4(1.0f), position);
}

TEST(Bounds, StartsEmptyAndGrowsToHoldWhatIsAdded) {
    Bounds box;
    EXPECT_TRUE(box.Empty());
    box.Add({1, 2, 3});
    EXPECT_FALSE(box.Empty());
    EXPECT_EQ(box.min, box.max);
    box.Add({-1, 4, 0});
    EXPECT_EQ(box.min, glm::vec3(-1, 2, 0));
    EXPECT_EQ(box.max, glm::vec3(1, 4, 3));
    EXPECT_EQ(box.Centre(), glm::vec3(0, 3, 1.5f));
    const auto corners = box.Corners();
    for (std::size_t i = 0; i < corners.size(); ++i) {
        EXPECT_EQ(corners[i],
                  glm::vec3((i & 1) != 0 ? 1 : -1, (i & 2) != 0 ? 4 : 2, (i & 4) != 0 ? 3 : 0))
            << "corner " << i;
    }
}

struct ViewCase {
    const char* name;
    glm::mat4 model;
    bool inView;
};

void PrintTo(const ViewCase& c, std::ostream* out) {
    *out << c.name;
}

class InViewCase : public ::testing::TestWithParam<ViewCase> {};

// The camera at the origin looks down -z, 90 degrees wide and high, from
// 0.1 to 100 m: at 5 m the view is 10 m across.
TEST_P(InViewCase, KeepsWhatTheCameraMaySee) {
    const glm::mat4 viewProjection = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 100.0f);
    EXPECT_EQ(InView(viewProjection, GetParam().model, UnitBox()), GetParam().inView);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, InViewCase,
    ::testing::Values(
        ViewCase{"Ahead", At({0, 0, -5}), true},
        ViewCase{"AcrossTheLeftEdge", At({-5, 0, -5}), true},
        ViewCase{"AcrossTheNearPlane", At({0, 0, -0.2f}), true},
        ViewCase{"AroundTheCamera", glm::scale(glm::mat4(1.0f), glm::vec3(10)), true},
        // The model, not the bounds alone, places the box.
        ViewCase{"ScaledIntoView", glm::scale(At({-8, 0, -5}), glm::vec3(6.0f, 1.0f, 1.0f)), true},
        ViewCase{"Left", At({-7, 0, -5}), false}, ViewCase{"Right", At({7, 0, -5}), false},
        ViewCase{"Above", At({0, 7, -5}), false}, ViewCase{"Below", At({0, -7, -5}), false},
        ViewCase{"Behind", At({0, 0, 5}), false},
        ViewCase{"BeyondTheFarPlane", At({0, 0, -102}), false}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST(CastsShadow, OnlyMeshesThatAskAndAreMostlyOpaque) {
    MeshDraw draw;
    EXPECT_TRUE(CastsShadow(draw));
    draw.tint.a = 0.5f;
    EXPECT_TRUE(CastsShadow(draw));
    draw.tint.a = 0.49f;
    EXPECT_FALSE(CastsShadow(draw));
    draw.tint.a = 1.0f;
    draw.castsShadow = false;
    EXPECT_FALSE(CastsShadow(draw));
}

glm::vec3 LightClip(const LightFit& fit, const glm::mat4& model, const glm::vec3& point) {
    const glm::vec4 p = fit.viewProjection * model * glm::vec4(point, 1.0f);
    return glm::vec3(p) / p.w;
}

// A 20 m ground plane that casts nothing, and two boxes on it, one lifted.
std::vector<PlacedBounds> Street() {
    Bounds ground;
    ground.Add({-10, -0.1f, -10});
    ground.Add({10, 0, 10});
    return {PlacedBounds{glm::mat4(1.0f), ground, false},
            PlacedBounds{At({0, 0.5f, 0}), UnitBox(), true},
            PlacedBounds{At({2, 3, 1}), UnitBox(), true}};
}

struct LightCase {
    const char* name;
    glm::vec3 direction;  // the way the light travels
};

void PrintTo(const LightCase& c, std::ostream* out) {
    *out << c.name;
}

class FitLightCase : public ::testing::TestWithParam<LightCase> {};

// Every caster lies in the shadow map, and no receiver beyond its far
// plane, whatever way the light falls.
TEST_P(FitLightCase, HoldsTheCastersAndReachesEveryReceiver) {
    const std::vector<PlacedBounds> meshes = Street();
    const std::optional<LightFit> fit = FitLight(GetParam().direction, meshes, kMapTexels);
    ASSERT_TRUE(fit.has_value());
    EXPECT_GT(fit->texelWorld, 0.0f);
    for (const PlacedBounds& mesh : meshes) {
        for (const glm::vec3& corner : mesh.bounds.Corners()) {
            const glm::vec3 p = LightClip(*fit, mesh.model, corner);
            // What lies nearer to the light than every caster is lit anyway.
            EXPECT_LE(p.z, 1.0f);
            if (mesh.castsShadow) {
                EXPECT_GE(p.z, -1.0f);
                EXPECT_GE(p.x, -1.0f);
                EXPECT_LE(p.x, 1.0f);
                EXPECT_GE(p.y, -1.0f);
                EXPECT_LE(p.y, 1.0f);
            }
        }
    }
    // The light looks the way it travels: of two points along its way, the
    // one it reaches first is the nearer.
    const glm::vec3 centre(2, 3, 1);
    const glm::vec3 first =
        LightClip(*fit, At(centre - 0.5f * glm::normalize(GetParam().direction)), {});
    const glm::vec3 second = LightClip(*fit, At(centre), {});
    EXPECT_LT(first.z, second.z);
}

INSTANTIATE_TEST_SUITE_P(Directions, FitLightCase,
                         ::testing::Values(LightCase{"Afternoon", {-0.4f, -1.0f, -0.3f}},
                                           LightCase{"StraightDown", {0.0f, -1.0f, 0.0f}},
                                           LightCase{"NearlyStraightDown", {0.05f, -1.0f, 0.0f}},
                                           LightCase{"Low", {1.0f, -0.2f, 0.5f}},
                                           LightCase{"FromBelow", {0.0f, 1.0f, 0.0f}}),
                         [](const ::testing::TestParamInfo<LightCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(FitLight, NeedsADirectionAndACaster) {
    EXPECT_FALSE(FitLight(glm::vec3(0.0f), Street(), kMapTexels).has_value());
    EXPECT_FALSE(FitLight({0, -1, 0}, {}, kMapTexels).has_value());
    std::vector<PlacedBounds> groundOnly = Street();
    groundOnly.resize(1);
    EXPECT_FALSE(FitLight({0, -1, 0}, groundOnly, kMapTexels).has_value());
}

// The frame grows in half-metre steps with a step to spare on each side:
// a caster that moves a little leaves the shadows where they were, one
// that moves far enough moves the frame, and a texel is the frame's side
// over the map's.
TEST(FitLight, MovesInWholeStepsOnly) {
    const auto fitAround = [](const glm::vec3& position) {
        return FitLight({0, -1, 0}, {PlacedBounds{At(position), UnitBox(), true}}, kMapTexels);
    };
    const std::optional<LightFit> still = fitAround({0, 0, 0});
    ASSERT_TRUE(still.has_value());
    // A 1 m box is 2 m of frame: half a metre beside it each way, rounded.
    EXPECT_FLOAT_EQ(still->texelWorld, 2.0f / kMapTexels);
    // Off the steps' edges, a tenth of a metre changes nothing...
    const std::optional<LightFit> before = fitAround({0.25f, 0, 0});
    const std::optional<LightFit> nudged = fitAround({0.35f, 0, 0});
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(nudged.has_value());
    EXPECT_EQ(nudged->viewProjection, before->viewProjection);
    EXPECT_FLOAT_EQ(nudged->texelWorld, before->texelWorld);
    // ...and a step and more does.
    const std::optional<LightFit> moved = fitAround({0.85f, 0, 0});
    ASSERT_TRUE(moved.has_value());
    EXPECT_NE(moved->viewProjection, before->viewProjection);
}

}  // namespace
}  // namespace pz::test
