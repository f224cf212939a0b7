// The score popup: its text, where it appears, how it moves and when it goes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "UiFixture.h"
#include "board/Tile.h"
#include "core/GameOptions.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIText.h"
#include "ui/AdditionalScore.h"

namespace pz::test {
namespace {

TEST(AdditionalScoreText, IsTheNumberWithTheChainFactorFromTwoOn) {
    struct Case {
        int score;
        int iterations;
        std::string text;
    };
    const Case cases[] = {{40, 1, "40"}, {120, 3, "120 x 3"}, {150, 2, "150 x 2"}, {10, 0, "10"},
                          {-5, 1, "-5"}, {0, 7, "0 x 7"},     {25000, 1, "25000"}};
    for (const Case& c : cases) {
        EXPECT_EQ(AdditionalScore::FormatValue(c.score, c.iterations), c.text);
    }
}

class AdditionalScoreTest : public ::testing::TestWithParam<double> {
  protected:
    UiFixture f;
    Camera* camera = nullptr;
    Tile* tile = nullptr;

    void SetUp() override {
        SceneObject& lens = f.t.GetScene().CreateObject("MainCamera");
        camera = &lens.AddComponent<Camera>();
        camera->isMain = true;
        camera->orthographicSize = 4.2f;
        const glm::vec3 target{1.5f, 0.0f, 2.0f};
        const glm::vec3 direction = glm::normalize(glm::vec3(1.0f, -0.9f, -1.0f));
        lens.GetTransform().SetLocalPosition(target - direction * 20.0f);
        lens.GetTransform().SetLocalRotation(glm::quatLookAt(direction, glm::vec3(0, 1, 0)));
        SceneObject& tileObject = f.t.GetScene().CreateObject("Tile_3_1");
        tileObject.GetTransform().SetLocalPosition({3.0f, -0.051f, 1.0f});
        tile = &tileObject.AddComponent<Tile>();
    }

    // What the board does for one scoring step.
    AdditionalScore* Report(int score, int iterations) {
        f.Manager().eventArgs = std::vector<EventArg>{EventArg(Ref<Component>(tile)),
                                                      EventArg(score), EventArg(iterations)};
        f.Raise("OnShowAdditionalScore");
        AdditionalScore* newest = nullptr;
        SceneObject& root = f.ui->GetSceneObject();
        for (const auto& child : root.Children()) {
            if (auto* popup = child->GetComponent<AdditionalScore>();
                popup && !child->IsDestroying()) {
                newest = popup;
            }
        }
        return newest;
    }
    glm::vec2 Expected() const {
        const glm::vec3 p = camera->WorldToScreenPoint(tile->GetTransform().WorldPosition() +
                                                       glm::vec3(0, 0.4f, 0));
        return {p.x, p.y};
    }
    static glm::vec2 Where(const AdditionalScore& popup) {
        return popup.transformRect->ScreenRect().Center();
    }
    static float Scale(const AdditionalScore& popup) {
        return popup.transformRect->GetTransform().LocalScale().x;
    }
};

TEST_P(AdditionalScoreTest, AppearsAboveItsTileAtOnceThenRisesAndIsGoneAfterFourSeconds) {
    const double frame = GetParam();
    AdditionalScore* popup = Report(120, 3);
    ASSERT_NE(popup, nullptr);
    const Ref<AdditionalScore> ref(popup);
    EXPECT_EQ(popup->value->GetText(), "120 x 3") << "written on the frame of the report";
    EXPECT_EQ(Scale(*popup), 0.0f);
    const glm::vec2 start =
        popup->GetSceneObject().GetComponent<RectTransform>()->GetScreenPosition();
    EXPECT_NEAR(start.x, Expected().x, 0.01f);
    EXPECT_NEAR(start.y, Expected().y, 0.01f);

    glm::vec2 last = Where(*popup);
    float biggest = 0.0f;
    double time = 0.0;
    while (time + frame < 4.0 - 1e-9) {
        f.t.Frames(1, frame);
        time += frame;
        ASSERT_TRUE(ref) << "still there at " << time << " s";
        const glm::vec2 now = Where(*popup);
        EXPECT_NEAR(now.x, last.x, 1e-3f);
        EXPECT_LE(now.y, last.y) << "never downwards, at " << time;
        last = now;
        biggest = std::max(biggest, Scale(*popup));
        if (time > 1.2 && time < 1.3) {
            EXPECT_EQ(Scale(*popup), 1.0f) << "settled";
        }
    }
    EXPECT_EQ(biggest, AdditionalScore::MAX_SCALE);
    // 45 canvas units a second while popping and settling, 55 while fading.
    EXPECT_NEAR(start.y - last.y, 45.0f + 55.0f * 3.0f, 8.0f);
    EXPECT_LT(popup->value->color.a, 0.2f) << "almost faded";
    f.t.Frames(1, frame);
    EXPECT_FALSE(ref) << "gone " << AdditionalScore::LIFETIME << " s after it came";
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, AdditionalScoreTest,
                         ::testing::Values(1.0 / 60.0, 1.0 / 30.0, 1.0 / 144.0));

TEST_F(AdditionalScoreTest, APlainPlacementShowsTheNumberAloneAndPopupsLiveSideBySide) {
    AdditionalScore* first = Report(40, 1);
    f.t.Seconds(1.0);
    AdditionalScore* second = Report(150, 2);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->value->GetText(), "40");
    EXPECT_EQ(second->value->GetText(), "150 x 2");
    const Ref<AdditionalScore> firstRef(first);
    const Ref<AdditionalScore> secondRef(second);
    f.t.Seconds(3.05);
    EXPECT_FALSE(firstRef);
    EXPECT_TRUE(secondRef);
}

TEST_F(AdditionalScoreTest, TheFadeLetsTheAlphaFallByWhatIsLeftEachFrame) {
    AdditionalScore* popup = Report(10, 1);
    const glm::vec3 rgb(popup->value->color);
    // Pop and settle take 0.5 s and one frame each at 60 frames per second.
    f.t.Frames(62);
    ASSERT_EQ(Scale(*popup), 1.0f);
    f.t.Frames(60);
    EXPECT_NEAR(popup->value->color.a, 0.37f, 0.03f);
    f.t.Frames(60);
    EXPECT_NEAR(popup->value->color.a, 0.02f, 0.01f);
    EXPECT_EQ(glm::vec3(popup->value->color), rgb) << "only the alpha";
}

TEST_F(AdditionalScoreTest, TheShadeFollowsTheNumberAndItsFade) {
    AdditionalScore* popup = Report(150, 2);
    const UIText* shade = popup->GetSceneObject().FindInTree("Shadow")->GetComponent<UIText>();
    ASSERT_NE(shade, nullptr);
    for (int frames : {1, 60, 90, 60}) {
        f.t.Frames(frames);
        EXPECT_EQ(shade->GetText(), "150 x 2");
        // One frame behind: the fade steps after the updates.
        const float before = popup->value->color.a;
        f.t.Frames(1);
        EXPECT_NEAR(shade->color.a, before * 0.8f, 1e-5f);
    }
}

// With reduced motion the number pops only a little.
TEST_F(AdditionalScoreTest, ReducedMotionKeepsThePopSmall) {
    GameOptions options(nullptr, f.t.console, {"en"});
    ASSERT_TRUE(options.Set(GameOptions::REDUCED_MOTION, "true"));
    f.t.engine.Context().Provide<GameOptions>(options);
    AdditionalScore* popup = Report(120, 1);
    ASSERT_NE(popup, nullptr);
    const Ref<AdditionalScore> ref(popup);
    float biggest = 0.0f;
    for (int frame = 0; frame < 90 && ref; ++frame) {
        f.t.Frames(1);
        biggest = std::max(biggest, Scale(*ref));
    }
    EXPECT_EQ(biggest, AdditionalScore::GENTLE_SCALE);
    EXPECT_LT(AdditionalScore::GENTLE_SCALE, AdditionalScore::MAX_SCALE);
}

TEST_F(AdditionalScoreTest, AReportWithoutATileShowsNothing) {
    f.Manager().eventArgs = std::vector<EventArg>{EventArg(5), EventArg(10), EventArg(1)};
    f.Raise("OnShowAdditionalScore");
    for (const auto& child : f.ui->GetSceneObject().Children()) {
        EXPECT_EQ(child->GetComponent<AdditionalScore>(), nullptr);
    }
}

}  // namespace
}  // namespace pz::test
