#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/GameOptions.h"
#include "flow/FlowFixture.h"
#include "flow/InputListener.h"
#include "platform/store/Settings.h"

namespace pz::test {
namespace {

// A game in play whose window loses the keyboard: paused as Escape pauses
// it, unless settings.ini says not to.
struct FocusCase {
    const char* name;
    std::optional<std::string> setting;  // window.pause-on-focus-loss; none: no settings at all
    bool pauses;
};

class FocusLossTest : public FlowFixture, public ::testing::WithParamInterface<FocusCase> {
  protected:
    std::ostringstream ignored;
    Console quiet{ignored, ignored};
    std::optional<Settings> settings;
    std::optional<GameOptions> options;
};

TEST_P(FocusLossTest, PausesARunningGameAsTheSettingSays) {
    const FocusCase& c = GetParam();
    if (c.setting) {
        settings.emplace(std::filesystem::path("/nonexistent/settings.ini"), quiet);
        ASSERT_TRUE(settings->Set(GameOptions::PAUSE_ON_FOCUS_LOSS, *c.setting));
        // As at start-up: the options read settings.ini, a word they cannot
        // take is warned about and means the default.
        options.emplace(&*settings, quiet, std::vector<std::string>{});
        t.engine.Context().Provide<GameOptions>(*options);
    }
    StartNewGame();
    EXPECT_FALSE(t.engine.ScreenSaverAllowed()) << "a game in play keeps the screen awake";
    t.engine.GetInput().LoseFocus();
    t.Frames(1);
    if (c.pauses) {
        EXPECT_EQ(Action(), GameAction::Busy);
        ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
        EXPECT_TRUE(GameState::IsGameSaved());
        EXPECT_TRUE(t.engine.ScreenSaverAllowed()) << "a paused game lets the screen sleep";
    } else {
        t.Frames(30);
        EXPECT_EQ(Action(), GameAction::HighscoreGame);
        EXPECT_FALSE(t.engine.ScreenSaverAllowed());
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, FocusLossTest,
                         ::testing::Values(FocusCase{"NoSettings", std::nullopt, true},
                                           FocusCase{"On", "true", true},
                                           FocusCase{"Off", "false", false},
                                           FocusCase{"Unreadable", "perhaps", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// In the menus there is nothing to pause: losing focus changes no screen,
// and the screensaver may start there.
using FocusLossMenuTest = FlowFixture;

TEST_F(FocusLossMenuTest, InTheMainMenuChangesNothing) {
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    EXPECT_TRUE(t.engine.ScreenSaverAllowed());
    t.engine.GetInput().LoseFocus();
    t.Frames(10);
    EXPECT_EQ(Action(), GameAction::MainMenu);
    EXPECT_EQ(GetGrid(), nullptr);
}

}  // namespace
}  // namespace pz::test
