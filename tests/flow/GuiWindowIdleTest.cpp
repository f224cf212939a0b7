#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/Console.h"
#include "platform/store/Settings.h"
#include "support/GameProcess.h"
#include "support/ShellOutput.h"
#include "support/XvfbSession.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The real window on a private X server (no window manager: a window is
// mapped or not, and maximised only as its _NET_WM_STATE says).
class GuiWindowIdleTest : public ::testing::Test {
  protected:
    fs::path dir;
    fs::path settingsFile;

    void SetUp() override {
        std::string error;
        if (SharedDisplay(error) == nullptr) {
            FAIL() << "the window tests need Xvfb (scripts/install-deps installs it): " << error;
        }
        dir = fs::temp_directory_path() / ("plazora-gui-idle-" + std::to_string(getpid()));
        fs::remove_all(dir);
        settingsFile = dir / "config" / "plazora" / "settings.ini";
        fs::create_directories(settingsFile.parent_path());
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    void TearDown() override {
        if (!HasFailure())
            fs::remove_all(dir);
    }

    std::string FindWindow() {
        return ShellOutput("xdotool search --sync --name '^Plazora$' | head -1");
    }
    std::string Stored(const std::string& key) {
        std::ostringstream ignored;
        Console console(ignored, ignored);
        return Settings(settingsFile, console).Get(key).value_or("");
    }
};

// The launcher ties the window to its entry by class; docks show its icon.
TEST_F(GuiWindowIdleTest, TheWindowCarriesTheLaunchersClassAndTheGamesIcon) {
    GameProcess game(dir / "data", {}, false);
    game.Send("frames 2");
    ASSERT_TRUE(game.Dump());
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty()) << "no window titled Plazora";
    const std::string wmClass = ShellOutput("xprop -id " + window + " WM_CLASS");
    EXPECT_NE(wmClass.find("\"io.github.plazora.Plazora\""), std::string::npos) << wmClass;
    const std::string icon = ShellOutput("xprop -id " + window + " _NET_WM_ICON | head -c 200");
    EXPECT_NE(icon.find("Icon"), std::string::npos) << icon;
    EXPECT_EQ(icon.find("not found"), std::string::npos) << icon;
    game.Send("quit");
    EXPECT_EQ(game.Finish(), 0) << game.Errors();
    EXPECT_EQ(game.Errors().find("no icon"), std::string::npos) << game.Errors();
}

// Unmapped (what a minimised window is to the X server) the window is not
// visible to the game, and frames asked for meanwhile wait for it to come
// back: they run, drawn, once it is mapped again.
TEST_F(GuiWindowIdleTest, AnUnmappedWindowHoldsItsFramesUntilItIsBack) {
    GameProcess game(dir / "data", {"--frame-time", "0.25"}, false);
    game.Send("frames 2");
    const std::optional<json> before = game.Dump();
    ASSERT_TRUE(before);
    EXPECT_TRUE((*before)["window"]["visible"].get<bool>());
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty());

    ShellOutput("xdotool windowunmap --sync " + window);
    game.Send("frames 1");  // the events of the unmap are taken before the next frame
    const std::optional<json> hidden = game.Dump();
    ASSERT_TRUE(hidden);
    EXPECT_FALSE((*hidden)["window"]["visible"].get<bool>());

    game.Send("frames 3");
    game.Send("dump");
    ShellOutput("xdotool windowmap --sync " + window);
    const std::optional<json> back = game.ReadDump();
    ASSERT_TRUE(back);
    EXPECT_TRUE((*back)["window"]["visible"].get<bool>());
    EXPECT_EQ((*back)["frame"].get<int>(), (*hidden)["frame"].get<int>() + 3);
    EXPECT_DOUBLE_EQ((*back)["time"].get<double>(), (*hidden)["time"].get<double>() + 0.75);
    game.Send("quit");
    EXPECT_EQ(game.Finish(), 0) << game.Errors();
}

// Maximised, placed and sized as the last run left it; a place off every
// screen falls back to the centre. Without a window manager the maximised
// state is the window's own _NET_WM_STATE, which SDL reports back.
TEST_F(GuiWindowIdleTest, PlaceSizeAndMaximisedStateSurviveARestart) {
    std::ofstream(settingsFile) << "[window]\nwidth = 900\nheight = 600\nx = 40\ny = 30\n"
                                   "maximized = true\n";
    {
        GameProcess game(dir / "data", {}, false);
        game.Send("frames 2");
        const std::optional<json> state = game.Dump();
        ASSERT_TRUE(state);
        EXPECT_TRUE((*state)["window"]["maximized"].get<bool>());
        const std::string window = FindWindow();
        const std::string wmState = ShellOutput("xprop -id " + window + " _NET_WM_STATE");
        EXPECT_NE(wmState.find("_NET_WM_STATE_MAXIMIZED_HORZ"), std::string::npos) << wmState;
        game.Send("quit");
        EXPECT_EQ(game.Finish(), 0) << game.Errors();
    }
    EXPECT_EQ(Stored("window.maximized"), "true");
    EXPECT_EQ(Stored("window.width"), "900");
    EXPECT_EQ(Stored("window.height"), "600");
    EXPECT_EQ(Stored("window.x"), "40");
    EXPECT_EQ(Stored("window.y"), "30");

    std::ofstream(settingsFile) << "[window]\nwidth = 900\nheight = 600\nx = 9000\ny = 9000\n";
    {
        GameProcess game(dir / "data", {}, false);
        game.Send("frames 2");
        const std::optional<json> state = game.Dump();
        ASSERT_TRUE(state);
        EXPECT_FALSE((*state)["window"]["maximized"].get<bool>());
        // Centred on the 1280 x 800 display.
        EXPECT_EQ((*state)["window"]["x"].get<int>(), (1280 - 900) / 2);
        EXPECT_EQ((*state)["window"]["y"].get<int>(), (800 - 600) / 2);
        game.Send("quit");
        EXPECT_EQ(game.Finish(), 0) << game.Errors();
    }
    EXPECT_EQ(Stored("window.maximized"), "false");
    EXPECT_EQ(Stored("window.x"), std::to_string((1280 - 900) / 2));
}

}  // namespace
}  // namespace pz::test
