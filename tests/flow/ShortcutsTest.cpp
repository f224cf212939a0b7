/*
 * Drives the start scene with key presses and gamepad events, then compares two things: the game
 * action, which changes within the frame of the press, and the list of shown screens, which lags
 * behind it because screens fade. Each test first brings the game to the main menu or into a
 * running game, since what a key does depends on that state. Waits of one second stand between a
 * press and the checks on screens for this reason.
 */
#include <string>
#include <vector>

#include <typeindex>
#include "core/RunInfo.h"
#include "flow/FlowFixture.h"

#include "platform/ui/UIText.h"
#include "ui/UI.h"
#include "ui/UIAbout.h"
#include "ui/UIHelp.h"
#include "ui/UIHighscoreGame.h"
#include "ui/UIMainMenu.h"
#include "ui/UINewGameQuestion.h"

namespace pz::test {
namespace {

// The key help, About and the shortcut keys, on the whole start scene.
class ShortcutsTest : public FlowFixture {
  protected:
    // The modifiers are set before the press and stay held for the one frame that handles it. They
    // are let go afterwards, so the next Press starts plain unless it asks for them again.
    void Press(const char* key, bool ctrl = false, bool shift = false) {
        Input& input = t.engine.GetInput();
        input.SetCtrlHeld(ctrl);
        input.SetShiftHeld(shift);
        input.PressKey(key);
        t.Frames(1);
        input.SetCtrlHeld(false);
        input.SetShiftHeld(false);
    }
    // Whether a screen of class T is listed as shown (or fading in).
    template <class T>
    bool Shows() {
        const UI* ui = GetGame().ui.Get();
        for (const UI::ListedScreen& listed : ui->ActiveUIEntities()) {
            // The listed type must be exactly T, and an entry whose screen reference is empty does
            // not count.
            if (listed.type == std::type_index(typeid(T)) && listed.screen.Get() != nullptr) {
                return true;
            }
        }
        return false;
    }
    // Gives the first T found under the scene's roots, or null. Unlike Shows it does not tell
    // whether the screen is listed as shown, so callers check the pointer and test visibility
    // themselves.
    template <class T>
    T* Screen() {
        for (const auto& root : t.GetScene().Roots()) {
            if (T* found = root->GetComponentInChildren<T>()) {
                return found;
            }
        }
        return nullptr;
    }
};

struct HelpCase {
    const char* open;  // key name, "shift+/" for ? on a US keyboard
    const char* close;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one ShortcutsTest already has.
class HelpKeysTest : public ShortcutsTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpKeysTest, OpensOverTheMenuAndClosesBackToIt) {
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    const std::string open = GetParam().open;
    // "shift+/" is no key name but a marker of this table: it becomes the key "/" with Shift held.
    // "?" takes the other branch and is pressed as a key of its own, without Shift.
    if (open == "shift+/") {
        Press("/", false, true);
    } else {
        Press(GetParam().open);
    }
    EXPECT_EQ(Action(), GameAction::Help);
    t.Seconds(1.0);
    EXPECT_TRUE(Shows<UIHelp>());
    EXPECT_TRUE(Shows<UIMainMenu>()) << "the menu stays below the help";
    Press(GetParam().close);
    EXPECT_TRUE(RunUntilAction(GameAction::MainMenu));
    // The action is back at the menu before the help has faded out, and Shows still counts a
    // fading screen.
    t.Seconds(1.0);
    EXPECT_FALSE(Shows<UIHelp>());
}

// The tests are named Case0 to Case3 by index, because "?", "+" and "/" are not allowed in a test
// name.
INSTANTIATE_TEST_SUITE_P(Keys, HelpKeysTest,
                         ::testing::Values(HelpCase{"F1", "F1"}, HelpCase{"F1", "Escape"},
                                           HelpCase{"?", "Escape"}, HelpCase{"shift+/", "F1"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ShortcutsTest, SlashWithoutShiftOpensNothing) {
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    Press("/");
    t.Frames(5);
    EXPECT_EQ(Action(), GameAction::MainMenu);
}

// Escape in the help closes it and does not also pause the game below.
TEST_F(ShortcutsTest, HelpOverAGameReturnsToTheGame) {
    StartNewGame();
    Press("F1");
    EXPECT_EQ(Action(), GameAction::Help);
    t.Seconds(1.0);
    Press("Escape");
    ASSERT_TRUE(RunUntilAction(GameAction::HighscoreGame));
    // One more second in the game, so that a pause arriving late from the same Escape would show
    // in the action.
    t.Seconds(1.0);
    EXPECT_EQ(Action(), GameAction::HighscoreGame);
    EXPECT_FALSE(Shows<UIHelp>());
    EXPECT_TRUE(Shows<UIHighscoreGame>());
}

TEST_F(ShortcutsTest, HelpListsTheDeviceLastUsed) {
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    // The member pointer lets one check serve both groups of rows. A missing help screen or an
    // unset reference counts as not shown.
    auto rowsShown = [&](Ref<SceneObject> UIHelp::*rows) {
        const UIHelp* help = Screen<UIHelp>();
        const SceneObject* found = help != nullptr ? (help->*rows).Get() : nullptr;
        return found != nullptr && found->ActiveInHierarchy();
    };
    Press("F1");
    EXPECT_TRUE(rowsShown(&UIHelp::keyboardRows));
    EXPECT_FALSE(rowsShown(&UIHelp::gamepadRows));
    Press("Escape");
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    t.Seconds(1.0);

    // The event goes straight to the engine's gamepad. It does two jobs here: it opens the help
    // and makes the gamepad the device last used, so the rows must have swapped since the F1
    // above.
    GamepadEvent back;
    back.button = GamepadButton::Back;
    back.down = true;
    t.engine.GetGamepad().Apply(back);
    t.Frames(1);
    EXPECT_EQ(Action(), GameAction::Help);
    EXPECT_TRUE(rowsShown(&UIHelp::gamepadRows));
    EXPECT_FALSE(rowsShown(&UIHelp::keyboardRows));
}

TEST_F(ShortcutsTest, CtrlNInTheMenuStartsANewGame) {
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    Press("N");  // without Ctrl: nothing
    t.Frames(5);
    EXPECT_EQ(Action(), GameAction::MainMenu);
    Press("N", true);
    // A new game may begin with the tutorial or directly on the board, so either state counts as
    // started.
    EXPECT_TRUE(RunUntil(
        [&] { return Action() == GameAction::HighscoreGame || Action() == GameAction::Tutorial; }));
}

// In a game Ctrl+N first puts the game away as Escape does, then presses
// "New game" in the menu, which asks before the saved city is given up: a
// shortcut loses no more than a click would.
TEST_F(ShortcutsTest, CtrlNInAGameGoesThroughTheMenu) {
    StartNewGame();
    Press("N", true);
    ASSERT_TRUE(RunUntil([&] {
        return Action() == GameAction::MainMenu && Shows<UIMainMenu>() &&
               Shows<UINewGameQuestion>();
    }));
    t.Frames(1);
    // Stands for the player's yes to the question. The wait that follows asks for a ready board
    // too, not just for the changed action.
    Raise("OnNewGameStart");
    EXPECT_TRUE(RunUntil([&] { return Action() == GameAction::HighscoreGame && BoardReady(); }));
}

TEST_F(ShortcutsTest, AboutShowsThisRunsFactsAndGoesBack) {
    RunInfo* info = t.engine.GetAssets().Load<RunInfo>(RunInfo::kAssetPath);
    ASSERT_NE(info, nullptr);
    // Made-up values, set before About opens, so the texts below can match only if the screen
    // takes them from this asset.
    info->version = "9.8.7";
    info->saveFile = "/saves/here/plazora.db";
    info->settingsFile = "/config/there/settings.ini";
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    Raise("OnAbout");
    EXPECT_EQ(Action(), GameAction::About);
    t.Seconds(1.0);
    const UIAbout* about = Screen<UIAbout>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->versionText.Get()->GetText(), "Version 9.8.7");
    EXPECT_EQ(about->saveFileText.Get()->GetText(), "Saves: /saves/here/plazora.db");
    EXPECT_EQ(about->settingsFileText.Get()->GetText(), "Settings: /config/there/settings.ini");

    Press("F1");  // the help does not open over About
    EXPECT_EQ(Action(), GameAction::About);
    Press("Escape");
    EXPECT_TRUE(RunUntilAction(GameAction::MainMenu));
    t.Seconds(1.0);
    EXPECT_FALSE(Shows<UIAbout>());
}

}  // namespace
}  // namespace pz::test
