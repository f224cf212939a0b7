// The score popup: its text, where it appears, how it moves and when it goes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "UiFixture.h"
#include "board/Tile.h"
#include "core/GameOptions.h"
#include "platform/base/Console.h"
#include "platform/render/Camera.h"
#include "platform/ui/Localization.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIText.h"
#include "ui/AdditionalScore.h"

namespace pz::test {
namespace {

// Without a table the digits are not grouped, so 25000 stays as it is. The factor is left out for
// 0 and 1 iterations, while a score of 0 still gets one: 0 with 7 iterations gives 0 × 7.
TEST(AdditionalScoreText, IsTheNumberWithTheChainFactorFromTwoOn) {
    struct Case {
        int score;
        int iterations;
        std::string text;
    };
    const Case cases[] = {
        {40, 1, "40"}, {120, 3, "120 \u00d7 3"}, {150, 2, "150 \u00d7 2"}, {10, 0, "10"},
        {-5, 1, "-5"}, {0, 7, "0 \u00d7 7"},     {25000, 1, "25000"}};
    for (const Case& c : cases) {
        EXPECT_EQ(AdditionalScore::FormatValue(c.score, c.iterations), c.text);
    }
}

// Through the shipped catalogues: numbers grouped, the factor as each
// language writes it.
TEST(AdditionalScoreText, FollowsTheLanguage) {
    Console console;
    struct Case {
        const char* language;
        int score;
        int iterations;
        std::string text;
    };
    // With a table the digits are grouped: 1500 becomes 1,500 in English and 1.500 in German, and
    // French puts a narrow no-break space (U+202F) between the groups.
    const Case cases[] = {
        {"en", 25000, 1, "25,000"},
        {"en", 1500, 2, "1,500 \u00d7 2"},
        {"de", 1500, 3, "1.500 \u00d7 3"},
        {"fr", 4000, 2, "4\u202f000 \u00d7 2"},
    };
    for (const Case& c : cases) {
        const auto table = Localization::Load(PLAZORA_SOURCE_ASSETS, c.language, {}, console);
        ASSERT_NE(table, nullptr) << c.language;
        EXPECT_EQ(AdditionalScore::FormatValue(c.score, c.iterations, table.get()), c.text)
            << c.language;
    }
}

// Where the popups of one turn go: a building somewhere in a window, the
// turn's steps one after the other, each earlier popup risen by `drift`
// pixels per later step.
struct PlaceCase {
    const char* name;
    // The position is the upper left corner, in window pixels with y growing downwards.
    Rect building;
    glm::vec2 screen;
    // Counts the first placement too: 4 means a placement and a chain of three.
    int steps;
    float drift;
};

// GoogleTest finds this by its name and argument type and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: for spans 0 to
// 10 and 10 to 20 the test 10 < 10 fails.
bool Overlap(const Rect& a, const Rect& b) {
    return a.Min().x < b.Max().x && b.Min().x < a.Max().x && a.Min().y < b.Max().y &&
           b.Min().y < a.Max().y;
}

class AdditionalScorePlace : public ::testing::TestWithParam<PlaceCase> {};

// Plays a turn step by step: Place() gets the earlier popups where they would be by now, and its
// answer joins the list for the next step. The list keeps the starting rectangles and the drift
// goes onto a fresh copy each time, so it is never added twice.
TEST_P(AdditionalScorePlace, NeverCoversAnotherOrTheBuildingAndStaysInTheWindow) {
    const PlaceCase& c = GetParam();
    const glm::vec2 size{160.0f, 48.0f};
    // The whole climb that the animated test below expects, 45 + 55 * 3.
    constexpr float kRise = 210.0f;
    std::vector<Rect> placed;
    for (int step = 0; step < c.steps; ++step) {
        std::vector<Rect> shown;
        for (std::size_t j = 0; j < placed.size(); ++j) {
            Rect risen = placed[j];
            // The oldest popup has risen furthest: with three placed and a drift of 20 they are
            // 60, 40 and 20 pixels higher.
            risen.position.y -= c.drift * static_cast<float>(placed.size() - j);
            shown.push_back(risen);
        }
        const glm::vec2 centre =
            AdditionalScore::Place(c.building, step, shown, size, c.screen, kRise);
        // Place() returns a centre, while a Rect starts at its corner.
        const Rect popup{centre - 0.5f * size, size};
        EXPECT_FALSE(Overlap(popup, c.building)) << "step " << step << " covers the building";
        for (const Rect& other : shown) {
            EXPECT_FALSE(Overlap(popup, other)) << "step " << step << " covers an earlier one";
        }
        EXPECT_GE(popup.Min().x, 0.0f) << "step " << step;
        EXPECT_LE(popup.Max().x, c.screen.x) << "step " << step;
        // There must be room for the whole climb, so the popup's top has to start at least 210
        // pixels below the window's upper edge.
        EXPECT_GE(popup.Min().y - kRise, 0.0f) << "step " << step << " rises out of the window";
        EXPECT_LE(popup.Max().y, c.screen.y) << "step " << step;
        // Measured from centre to centre: for a building of 80 x 90 the popup may be up to 360
        // pixels plus two gaps to the side, and less than 210 up or down.
        const glm::vec2 away = glm::abs(centre - c.building.Center());
        // At most a second column out, where the first is full.
        EXPECT_LE(away.x, 0.5f * c.building.size.x + 2.0f * (size.x + AdditionalScore::GAP))
            << "step " << step << " far from its tile";
        EXPECT_LT(away.y, c.building.size.y + 2.5f * size.y) << "step " << step;
        placed.push_back(popup);
    }
}

// Several cases take a choice away: the edge cases leave only 4 pixels on one side of the
// building, near the top 230 pixels must hold a climb of 210, and the narrow window has 120 pixels
// on either side for a popup 160 wide, so it has to go above or below. The names become part of
// the test names and must therefore be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Turns, AdditionalScorePlace,
    ::testing::Values(
        PlaceCase{"PlacementAlone", {{600.0f, 300.0f}, {80.0f, 90.0f}}, {1280.0f, 720.0f}, 1, 0.0f},
        PlaceCase{
            "ThreeStepChain", {{600.0f, 300.0f}, {80.0f, 90.0f}}, {1280.0f, 720.0f}, 4, 20.0f},
        PlaceCase{
            "ThreeStepChainAtOnce", {{600.0f, 300.0f}, {80.0f, 90.0f}}, {1280.0f, 720.0f}, 4, 0.0f},
        PlaceCase{"LeftEdge", {{4.0f, 300.0f}, {80.0f, 90.0f}}, {1280.0f, 720.0f}, 3, 10.0f},
        PlaceCase{"RightEdge", {{1196.0f, 300.0f}, {80.0f, 90.0f}}, {1280.0f, 720.0f}, 3, 10.0f},
        PlaceCase{"NearTheTop", {{600.0f, 230.0f}, {80.0f, 90.0f}}, {1280.0f, 720.0f}, 2, 10.0f},
        PlaceCase{"SmallWindowBottomCorner",
                  {{700.0f, 380.0f}, {60.0f, 70.0f}},
                  {800.0f, 500.0f},
                  4,
                  15.0f},
        PlaceCase{
            "TooNarrowForASide", {{120.0f, 300.0f}, {80.0f, 90.0f}}, {320.0f, 720.0f}, 1, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameter is the frame time in seconds. The TEST_F tests on this fixture have none and must
// not call GetParam().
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
        // The camera stands 20 units back from this target along its line of sight and looks down
        // at it. quatLookAt needs a direction of unit length, hence the normalize.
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
        // The arguments must be in place before the event is raised, in the order tile, score,
        // iterations.
        f.Manager().eventArgs = std::vector<EventArg>{EventArg(Ref<Component>(tile)),
                                                      EventArg(score), EventArg(iterations)};
        f.Raise("OnShowAdditionalScore");
        AdditionalScore* newest = nullptr;
        SceneObject& root = f.ui->GetSceneObject();
        // The last live popup among the children wins. One that is already being destroyed is
        // passed over, and the result is null when there is no other.
        for (const auto& child : root.Children()) {
            if (auto* popup = child->GetComponent<AdditionalScore>();
                popup && !child->IsDestroying()) {
                newest = popup;
            }
        }
        return newest;
    }
    // The window point 0.4 units above the tile's origin, a reference to measure the popup's
    // distance from.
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

TEST_P(AdditionalScoreTest, AppearsBesideItsTileAtOnceThenRisesAndIsGoneAfterFourSeconds) {
    const double frame = GetParam();
    AdditionalScore* popup = Report(120, 3);
    ASSERT_NE(popup, nullptr);
    // The Ref turns false once the popup is destroyed, when the bare pointer may no longer be
    // used.
    const Ref<AdditionalScore> ref(popup);
    EXPECT_EQ(popup->value->GetText(), "120 \u00d7 3") << "written on the frame of the report";
    EXPECT_EQ(Scale(*popup), 0.0f);
    const glm::vec2 start =
        popup->GetSceneObject().GetComponent<RectTransform>()->GetScreenPosition();
    // The first step of a turn: left of the building, about level with its top.
    EXPECT_LT(start.x, Expected().x - 30.0f);
    EXPECT_GT(start.x, Expected().x - 250.0f);
    EXPECT_NEAR(start.y, Expected().y, 60.0f);

    glm::vec2 last = Where(*popup);
    float biggest = 0.0f;
    double time = 0.0;
    // Stops one frame short of 4 seconds: at 1/60 it runs 239 frames, and the 240th, after the
    // loop, must remove the popup. The 1e-9 absorbs the rounding in the summed time.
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
    // Exact on purpose: the pop has to land on MAX_SCALE at each of the frame times, neither
    // beyond it nor short of it.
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
    EXPECT_EQ(second->value->GetText(), "150 \u00d7 2");
    const Ref<AdditionalScore> firstRef(first);
    const Ref<AdditionalScore> secondRef(second);
    // The first popup is now 4.05 s old and past its time, the second only 3.05 s.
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
    // The fade gets faster as it goes. Starting from 1, a constant rate that leaves 0.37 after one
    // second would leave about 0.14 after two, not 0.02.
    EXPECT_NEAR(popup->value->color.a, 0.02f, 0.01f);
    EXPECT_EQ(glm::vec3(popup->value->color), rgb) << "only the alpha";
}

TEST_F(AdditionalScoreTest, TheShadeFollowsTheNumberAndItsFade) {
    AdditionalScore* popup = Report(150, 2);
    const UIText* shade = popup->GetSceneObject().FindInTree("Shadow")->GetComponent<UIText>();
    ASSERT_NE(shade, nullptr);
    // With the extra frame in each round this makes 215 frames, about 3.6 s, so the popup is still
    // alive at the last check.
    for (int frames : {1, 60, 90, 60}) {
        f.t.Frames(frames);
        EXPECT_EQ(shade->GetText(), "150 \u00d7 2");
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
    // Provided before the report, so that the option is there from the popup's first moment.
    f.t.engine.Context().Provide<GameOptions>(options);
    AdditionalScore* popup = Report(120, 1);
    ASSERT_NE(popup, nullptr);
    const Ref<AdditionalScore> ref(popup);
    float biggest = 0.0f;
    // 90 frames are 1.5 s, which takes in the whole pop and settling of about 62 frames.
    for (int frame = 0; frame < 90 && ref; ++frame) {
        f.t.Frames(1);
        biggest = std::max(biggest, Scale(*ref));
    }
    EXPECT_EQ(biggest, AdditionalScore::GENTLE_SCALE);
    EXPECT_LT(AdditionalScore::GENTLE_SCALE, AdditionalScore::MAX_SCALE);
}

TEST_F(AdditionalScoreTest, AReportWithoutATileShowsNothing) {
    // Three arguments, as in a proper report, but the first is a number. It is the kind of the
    // first argument, not the count, that has to stop the popup.
    f.Manager().eventArgs = std::vector<EventArg>{EventArg(5), EventArg(10), EventArg(1)};
    f.Raise("OnShowAdditionalScore");
    for (const auto& child : f.ui->GetSceneObject().Children()) {
        EXPECT_EQ(child->GetComponent<AdditionalScore>(), nullptr);
    }
}

}  // namespace
}  // namespace pz::test
