// The UI root and the screen base: creating, fading, listing and removing
// screens.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Templates.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "ui/UIButton.h"
#include "ui/UIMainMenu.h"
#include "ui/UITutorialHint.h"

namespace pz::test {
namespace {

// A screen class derived from another screen class, with a template of its own.
class HintVariant : public UITutorialHint {
    PZ_ENTITY(HintVariant)
};

float Alpha(const UIEntity& screen) {
    return screen.GetCanvasGroup()->alpha;
}
bool Interactable(const UIEntity& screen) {
    return screen.GetCanvasGroup()->interactable;
}

// The parameter is the length of one frame in seconds.
class FadeAtFrameRate : public ::testing::TestWithParam<double> {};

// Steps the fade frame by frame beside a sum of its own. With frames of 0.1 s and a rise of twice
// the frame time, the five frames of the loop read 0, 0.2, 0.4, 0.6 and 0.8, and the sixth reads
// exactly 1. The first frame still shows 0, because the sum grows only after each comparison.
TEST_P(FadeAtFrameRate, ShowFadesInByTwiceTheFrameTimeThenSnapsToOneAndTakesThePointer) {
    UiFixture f;
    const double frame = GetParam();
    const ProcessRef show = f.Run(f.ui->Show<UITutorialHint>(0.0f));
    UITutorialHint* hint = f.Listed<UITutorialHint>();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(Alpha(*hint), 0.0f);
    EXPECT_FALSE(Interactable(*hint));

    const float dt = static_cast<float>(frame);
    float expected = 0.0f;
    int frames = 0;
    while (expected < 1.0f) {
        f.t.Frames(1, frame);
        ++frames;
        // Asserted, not expected, so a wrong fade stops at its first bad frame.
        ASSERT_FLOAT_EQ(Alpha(*hint), expected) << "frame " << frames;
        ASSERT_FALSE(Interactable(*hint));
        ASSERT_TRUE(show.IsRunning());
        expected += dt * UIEntity::FADE_SPEED;
    }
    f.t.Frames(1, frame);
    EXPECT_EQ(Alpha(*hint), 1.0f);
    EXPECT_TRUE(Interactable(*hint));
    EXPECT_FALSE(show.IsRunning()) << "the caller resumes with the end of the fade";
    // The count leaves out the last, snapping frame. Rounding in the sum may add a frame, hence
    // one frame of tolerance: 15 frames of 1/30 s make 0.5 s, and 16 would still pass.
    EXPECT_NEAR(frames * frame, 0.5, frame + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, FadeAtFrameRate,
                         ::testing::Values(1.0 / 60.0, 1.0 / 30.0, 1.0 / 144.0, 0.1));

class ScreenListTest : public ::testing::Test {
  protected:
    UiFixture f;

    void SetUp() override {
        // The variant needs a template under its own class name before ShowNow can build one. It
        // gets the same canvas and group that Alpha and Interactable read from a screen.
        f.t.engine.GetTemplates().Register(HintVariant::kClassName, [](SceneObject& root) {
            root.AddComponent<Canvas>();
            root.AddComponent<CanvasGroup>();
            root.AddComponent<HintVariant>();
        });
    }
    std::size_t Listed() const { return f.ui->ActiveUIEntities().size(); }
};

TEST_F(ScreenListTest, ADelayedShowWaitsBeforeItsFade) {
    // The screen is created and listed at once; only its fade waits, so it can be looked up before
    // the delay is over.
    f.Run(f.ui->Show<UITutorialHint>(2.0f));
    UITutorialHint* hint = f.Listed<UITutorialHint>();
    f.t.Seconds(2.0);
    EXPECT_EQ(Alpha(*hint), 0.0f);
    f.t.Seconds(0.25);
    // A quarter of a second at two per second gives about 0.5; the margin covers the frame in
    // which the fade starts.
    EXPECT_GT(Alpha(*hint), 0.4f);
    EXPECT_LT(Alpha(*hint), 0.6f);
}

TEST_F(ScreenListTest, HideWithoutAListedScreenFinishesAtOnceAndChangesNothing) {
    UIMainMenu* menu = f.ShowNow<UIMainMenu>();
    ASSERT_NE(menu, nullptr);
    const ProcessRef hide = f.Run(f.ui->Hide<UITutorialHint>(0.0f));
    EXPECT_FALSE(hide.IsRunning());
    EXPECT_EQ(Listed(), 1u);
    f.t.Seconds(1.0);
    EXPECT_EQ(f.Listed<UIMainMenu>(), menu);
    EXPECT_EQ(Alpha(*menu), 1.0f);
}

TEST_F(ScreenListTest, OfTwoScreensOfOneClassHideTakesTheOneShownLast) {
    UITutorialHint* first = f.ShowNow<UITutorialHint>();
    UITutorialHint* second = f.ShowNow<UITutorialHint>();
    ASSERT_NE(first, second);
    // A Ref turns false when its screen is destroyed, which the raw pointers could not tell.
    const Ref<UITutorialHint> firstRef(first);
    const Ref<UITutorialHint> secondRef(second);
    f.Run(f.ui->Hide<UITutorialHint>(0.0f));
    ASSERT_EQ(Listed(), 1u);
    EXPECT_EQ(f.ui->ActiveUIEntities()[0].screen.Get(), first);
    // Longer than the half second a fade takes, so the hidden screen is gone by now.
    f.t.Seconds(0.6);
    EXPECT_FALSE(secondRef) << "the later one is gone";
    ASSERT_TRUE(firstRef);
    EXPECT_EQ(Alpha(*first), 1.0f);
}

TEST_F(ScreenListTest, HideMatchesTheExactClassOnly) {
    HintVariant* variant = f.ShowNow<HintVariant>();
    ASSERT_NE(variant, nullptr);
    // The variant is also a UITutorialHint by inheritance, so a match that accepted derived
    // classes would wrongly hide it.
    const ProcessRef hide = f.Run(f.ui->Hide<UITutorialHint>(0.0f));
    EXPECT_FALSE(hide.IsRunning());
    EXPECT_EQ(Listed(), 1u);

    const ProcessRef exact = f.Run(f.ui->Hide<HintVariant>(0.0f));
    EXPECT_TRUE(exact.IsRunning());
    EXPECT_EQ(Listed(), 0u);
}

TEST_F(ScreenListTest, AHidingScreenIsUnlistedAtOnceButItsButtonsReactUntilItIsGone) {
    f.ShowNow<UITutorialHint>();
    const Ref<UITutorialHint> hint(f.Listed<UITutorialHint>());
    const ProcessRef hide = f.Run(f.ui->Hide<UITutorialHint>(0.0f));
    EXPECT_EQ(Listed(), 0u);
    const ProcessRef again = f.Run(f.ui->Hide<UITutorialHint>(0.0f));
    EXPECT_FALSE(again.IsRunning()) << "a screen that is hiding is not found again";

    // Well inside the half-second fade, so the screen is partly faded but still there to be
    // clicked.
    f.t.Seconds(0.2);
    ASSERT_TRUE(hint);
    EXPECT_LT(Alpha(*hint), 1.0f);
    EXPECT_TRUE(Interactable(*hint));
    f.Click("HintYesButton");
    EXPECT_EQ(f.log->Count("OnTutorialHintYes"), 1);
    EXPECT_TRUE(hide.IsRunning());

    f.t.Seconds(0.4);
    EXPECT_FALSE(hint) << "destroyed at the end of its fade";
    EXPECT_FALSE(hide.IsRunning()) << "and the waiting caller has resumed";
    EXPECT_EQ(f.Find("HintYesButton"), nullptr);
}

TEST_F(ScreenListTest, AScreenDestroyedWhileItFadesInEndsItsShow) {
    const ProcessRef show = f.Run(f.ui->Show<UITutorialHint>(0.0f));
    f.t.Frames(5);
    UITutorialHint* hint = f.Listed<UITutorialHint>();
    // Destroyed through the scene and not through Hide, so the running fade loses its screen and
    // has to end by itself.
    f.t.GetScene().Destroy(hint->GetSceneObject());
    f.t.Frames(3);
    EXPECT_FALSE(show.IsRunning());
    const ProcessRef hide = f.Run(f.ui->Hide<UITutorialHint>(0.0f));
    EXPECT_FALSE(hide.IsRunning()) << "a listed screen that is gone is not hidden";
}

TEST_F(ScreenListTest, EveryScreenStartsInvisibleAndDeaf) {
    UIEntity* screens[] = {f.ShowNow<UIMainMenu>(), f.ShowNow<UITutorialHint>()};
    // No frame runs after this Show, so the new menu is seen exactly as it was created, while the
    // two before it have finished fading in.
    f.Run(f.ui->Show<UIMainMenu>(0.0f));
    UIMainMenu* fresh = f.Listed<UIMainMenu>();
    EXPECT_NE(fresh, screens[0]) << "a screen is never reused";
    EXPECT_EQ(Alpha(*fresh), 0.0f);
    EXPECT_FALSE(Interactable(*fresh));
    EXPECT_EQ(Listed(), 3u);
}

}  // namespace
}  // namespace pz::test
