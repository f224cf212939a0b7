// The main menu: the record panel, the sound switch and its buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/base/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiSystem.h"
#include "support/ParamName.h"
#include "ui/UIButton.h"
#include "ui/UIMainMenu.h"

namespace pz::test {
namespace {

// The state of one frame line of the record panel. The comparison is exact, so a line at rest must
// have reached 0 or 1 precisely; values on the way are checked with ranges instead.
struct Line {
    float alpha;
    float fill;
    bool operator==(const Line&) const = default;
};
Line Of(const Ref<UIImage>& image) {
    return {image->color.a, image->fillAmount};
}

// Lets GoogleTest print both numbers when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Line& line) {
    return out << "(alpha " << line.alpha << ", fill " << line.fill << ")";
}

class MainMenuTest : public ::testing::Test {
  protected:
    UiFixture f;

    // Shown, with the record panel grown.
    UIMainMenu& Show() {
        UIMainMenu* menu = f.ShowNow<UIMainMenu>();
        EXPECT_NE(menu, nullptr);
        return *menu;
    }
    std::string SoundCaption() { return f.Listed<UIMainMenu>()->soundButtonText->GetText(); }
};

// The game-over tests have a different type of this name; the unnamed namespaces keep the two
// apart when both are linked into one program.
struct RecordCase {
    int stored;
    std::string text;
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << "stored " << c.stored << " -> \"" << c.text << '"';
}

class MainMenuRecord : public MainMenuTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(MainMenuRecord, ThePanelGrowsAfterTheFadeOnlyAroundARecord) {
    const RecordCase c = GetParam();
    const ProcessRef show = f.Run(f.ui->Show<UIMainMenu>(0.0f));
    UIMainMenu& menu = *f.Listed<UIMainMenu>();
    // Stored after the menu was made: the record is read when the panel grows.
    if (c.stored != 0) {
        GameState::SaveHighscoreValue(c.stored);
    }
    // At 0.5 seconds the show must still be running, and at 1.1 it must be over, which leaves room
    // for the fade and then the growth of the panel.
    f.t.Seconds(0.5);
    EXPECT_TRUE(show.IsRunning()) << "the panel grows after the fade";
    f.t.Seconds(0.6);
    EXPECT_FALSE(show.IsRunning());
    EXPECT_EQ(menu.highscoreText->GetText(), c.text);
    const bool shown = !c.text.empty();
    const Line full{1.0f, 1.0f};
    // Without a record no line frames an empty place.
    const Line lines = shown ? full : Line{0.0f, 0.0f};
    // All four lines have to agree, either complete or fully absent; a panel without a record must
    // not leave one of them half drawn.
    EXPECT_EQ(Of(menu.lineTopLeft), lines);
    EXPECT_EQ(Of(menu.lineTopRight), lines);
    EXPECT_EQ(Of(menu.lineBottomLeft), lines);
    EXPECT_EQ(Of(menu.lineBottomRight), lines);
    EXPECT_EQ(menu.highscoreText->color.a, shown ? 1.0f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Records, MainMenuRecord,
                         ::testing::Values(RecordCase{0, ""}, RecordCase{-5, ""},
                                           RecordCase{1234, "Your record: 1,234"},
                                           RecordCase{1000000, "Your record: 1,000,000"}),
                         [](const auto& info) { return "Stored" + NumberName(info.param.stored); });

TEST_F(MainMenuTest, NothingOfThePanelMovesBeforeTheDelayedFadeInHasFinished) {
    GameState::SaveHighscoreValue(50);
    f.Run(f.ui->Show<UIMainMenu>(5.0f));
    UIMainMenu& menu = *f.Listed<UIMainMenu>();
    // With the delay of 5 seconds this is just before the end of the fade, when the lines must
    // still be untouched. At 5.8 seconds alpha is 1 and the fill is somewhere in the middle, which
    // shows that the growth starts after the fade and takes time.
    f.t.Seconds(5.45);
    EXPECT_LT(menu.GetCanvasGroup()->alpha, 1.0f);
    for (const Ref<UIImage>* line : {&menu.lineTopLeft, &menu.lineBottomRight}) {
        EXPECT_EQ(Of(*line), (Line{0.0f, 0.0f}));
    }
    f.t.Seconds(0.35);  // the fade is over; the panel is on its way
    EXPECT_EQ(menu.GetCanvasGroup()->alpha, 1.0f);
    EXPECT_GT(menu.lineTopLeft->fillAmount, 0.3f);
    EXPECT_LT(menu.lineTopLeft->fillAmount, 0.9f);
    EXPECT_EQ(menu.highscoreText->GetText(), "Your record: 50");
}

TEST_F(MainMenuTest, HidingShrinksThePanelWhileTheScreenFadesOut) {
    GameState::SaveHighscoreValue(77);
    UIMainMenu& menu = Show();
    // This Ref does not keep the menu alive: it turns false once the menu is destroyed, which is
    // how the end of the hide is seen. The plain reference `menu` must not be used after that, so
    // the Ref is asserted before `menu` is read.
    const Ref<UIMainMenu> ref(&menu);
    const ProcessRef hide = f.Run(f.ui->Hide<UIMainMenu>(0.0f));
    f.t.Seconds(0.25);
    ASSERT_TRUE(ref);
    // A quarter of a second is half of the hide. Screen, line and text all stand near 0.5, so the
    // panel shrinks alongside the fade and not after it.
    EXPECT_NEAR(menu.GetCanvasGroup()->alpha, 0.5f, 0.05f);
    EXPECT_NEAR(menu.lineBottomLeft->fillAmount, 0.5f, 0.05f);
    EXPECT_NEAR(menu.highscoreText->color.a, 0.5f, 0.05f);
    f.t.Seconds(0.3);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(hide.IsRunning());
}

TEST_F(MainMenuTest, TheSoundButtonSwitchesAndNamesTheSettingAtOnce) {
    Show();
    ASSERT_TRUE(GameState::IsSoundEnabled());
    EXPECT_EQ(SoundCaption(), "Sound: on");
    f.Click("SoundButton");
    EXPECT_FALSE(GameState::IsSoundEnabled());
    // The setting is in the store right after the click, without a separate save.
    EXPECT_EQ(f.store.GetInt("Sound"), 0);
    EXPECT_EQ(SoundCaption(), "Sound: off");
    f.Click("SoundButton");
    EXPECT_TRUE(GameState::IsSoundEnabled());
    EXPECT_EQ(SoundCaption(), "Sound: on");
    // The event is raised for switching off and for switching on alike.
    EXPECT_EQ(f.log->Count("OnClickSound"), 2);
}

TEST_F(MainMenuTest, ANewMenuNamesTheStoredSetting) {
    GameState::SetIsSoundEnabled(0);
    Show();
    EXPECT_EQ(SoundCaption(), "Sound: off");
}

TEST_F(MainMenuTest, ContinueFollowsTheSavedGameAndTheOtherButtonsRaiseTheirEvents) {
    for (const int saved : {0, 1}) {
        // Set before the menu is shown, since the Continue button takes its state from it. The
        // loop ends with a saved game, so the Continue clicked further down is enabled.
        GameState::SetIsGameSaved(saved);
        f.ShowNow<UIMainMenu>();
        auto* button = f.Part<UIButton>("ContinueButton");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->IsDisabled(), saved == 0);
        // Shows the menu a second time while it is up, and hides it twice to match. The 0.6
        // seconds then let the hide finish, so that the next round gets a new menu with a new
        // button.
        f.ShowNow<UIMainMenu>(0.0f);
        f.Run(f.ui->Hide<UIMainMenu>(0.0f));
        f.Run(f.ui->Hide<UIMainMenu>(0.0f));
        f.t.Seconds(0.6);
    }
    Show();
    f.Click("ContinueButton");
    f.Click("NewGameButton");
    // Compares the whole log, so the order counts and nothing else may have been raised, not even
    // by the loop above: for each button first the common event, then the click, then the request
    // to the game.
    EXPECT_EQ(f.log->order,
              (std::vector<std::string>{"OnEnterButton", "OnClickContinue", "OnContinueGame",
                                        "OnEnterButton", "OnClickNewGame", "OnNewGame"}));
    // Checked just before the click, so that the request can only come from the Quit button.
    EXPECT_FALSE(f.t.engine.QuitRequested());
    f.Click("QuitButton");
    EXPECT_TRUE(f.t.engine.QuitRequested());
}

// Without a saved game Continue is greyed out, and Tab goes past it both ways.
TEST_F(MainMenuTest, TabPassesOverContinueWhileItIsDisabled) {
    GameState::SetIsGameSaved(0);
    Show();
    ASSERT_TRUE(f.Part<UIButton>("ContinueButton")->IsDisabled());
    // Presses Tab `count` times and returns the name of the focused object after each press. The
    // focus stays where a walk ends, so the next walk goes on from there.
    auto walk = [&](int count, bool back) {
        std::vector<std::string> seen;
        Input& input = f.t.engine.GetInput();
        for (int i = 0; i < count; ++i) {
            input.PressKey("Tab");
            // Shift has to be set before the frame that handles the key, and is let go afterwards
            // so that it cannot turn a later Tab around.
            input.SetShiftHeld(back);
            f.t.Frames(1);
            input.SetShiftHeld(false);
            const SceneObject* focused = f.t.engine.GetUi().FocusedObject();
            seen.push_back(focused != nullptr ? focused->Name() : "none");
        }
        return seen;
    };
    // Six buttons can take the focus, so the seventh Tab is back at the first of them. The walk
    // back starts there: five steps go from QuitButton to OptionsButton, and the single step after
    // them closes the circle at NewGameButton. Continue turns up in none of the lists.
    EXPECT_EQ(walk(7, false), (std::vector<std::string>{
                                  "NewGameButton", "OptionsButton", "ScoresButton", "SoundButton",
                                  "AboutButton", "QuitButton", "NewGameButton"}));
    EXPECT_EQ(walk(5, true), (std::vector<std::string>{"QuitButton", "AboutButton", "SoundButton",
                                                       "ScoresButton", "OptionsButton"}));
    EXPECT_EQ(walk(1, true), (std::vector<std::string>{"NewGameButton"}));
}

}  // namespace
}  // namespace pz::test
