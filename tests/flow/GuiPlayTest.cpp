/*
 * Plays the game binary in a real window and checks what comes of it in its JSON dumps, its
 * screenshots and the settings file it leaves behind. Text commands sent through GameProcess pace
 * the frames, while xdotool delivers the pointer and key input from outside, so the two have to be
 * kept in step by waiting for dumps. A test starts a game, waits for a state, looks up the
 * window's id, and then aims its input at points taken from the latest dump. Two picture helpers
 * measure screenshots where the dump can't tell what was drawn.
 */
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/render/ImageIo.h"
#include "support/GameProcess.h"
#include "support/ShellOutput.h"
#include "support/XvfbSession.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The real game in its window on a private X server, played with real X
// input from xdotool: into a game through the menu, one placement, and
// Escape back to the menu.
class GuiPlayTest : public ::testing::Test {
  protected:
    // Scratch directory holding the game's config, its data and the screenshots. Its name has only
    // the process id in it, so tests run in one process use the same path, one after the other.
    fs::path dir;
    // The X window id as xdotool prints it. A test has to fill it, directly or through OnTheBoard,
    // before Click can aim at the window.
    std::string window;

    // FAIL returns from here, and googletest then skips the test body, so no game is started
    // without a display.
    void SetUp() override {
        std::string error;
        if (SharedDisplay(error) == nullptr) {
            FAIL() << "the window tests need Xvfb (scripts/install-deps installs it): " << error;
        }
        dir = fs::temp_directory_path() / ("plazora-gui-" + std::to_string(getpid()));
        fs::remove_all(dir);
        // Set before a GameProcess is made, so that the game reads and writes its settings under
        // dir and not in the user's own config. The null driver lets OpenAL Soft run without a
        // sound device.
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    void TearDown() override {
        // After a failure the directory stays, with its screenshots and settings, to be looked at.
        // The next SetUp in the same process clears it.
        if (!HasFailure())
            fs::remove_all(dir);
    }

    static std::string Action(const json& s) { return s["sharedGameData"]["gameAction"]; }

    json WaitFor(GameProcess& game, const std::function<bool(const json&)>& done) {
        return game.WaitFor(done, 30.0, 0.25);
    }

    // A real press and release at a window point, a few frames apart.
    void Click(GameProcess& game, double x, double y) {
        game.Dump();  // the game has run every command sent so far
        // With --window the point counts from the window's corner, as the dump's points do.
        // Fractions are cut off: 123.7 becomes 123.
        ShellOutput("xdotool mousemove --window " + window + " " +
                    std::to_string(static_cast<int>(x)) + " " +
                    std::to_string(static_cast<int>(y)) + " mousedown 1");
        // The dump's answer shows that the three frames have run with the button down. Without it
        // the release could reach the game together with the press.
        game.Send("frames 3");
        game.Dump();
        ShellOutput("xdotool mouseup 1");
        // Not waited for here. Commands run in order, so the caller's next dump comes after these
        // frames.
        game.Send("frames 3");
    }

    // Clicks where the button was in `state`, so that dump must be recent. It does not look at
    // whether the button takes presses; callers wait with HasButton first. A missing name fails
    // the test but does not stop it.
    void ClickButton(GameProcess& game, const json& state, const std::string& name) {
        for (const auto& button : state["buttons"]) {
            if (button["name"] == name) {
                Click(game, button["x"].get<double>(), button["y"].get<double>());
                return;
            }
        }
        ADD_FAILURE() << name << " is not shown: " << state["buttons"].dump();
    }

    static bool BoardReady(const json& s) {
        // The check for "grid" must come before the reads from it: operator[] on a const json
        // needs the key to exist, and a dump made in the menu may have no grid.
        return Action(s) == "HighscoreGame" && s.contains("grid") &&
               s["grid"]["isNextTileReady"].get<bool>() && s["grid"]["isInitialized"].get<bool>();
    }
    // Row-major, -1 when there is none.
    static int FirstFreeTile(const json& s) {
        // The board is 5 by 5, so index 13 is row 2, column 3.
        for (int i = 0; i < 25; ++i) {
            if (s["grid"]["tiles"][i] == -1)
                return i;
        }
        return -1;
    }

    // The quick start's board, its hint answered "no" with a real click.
    json OnTheBoard(GameProcess& game) {
        // Waiting for the hint first means the game is already running when its window is searched
        // for. On return `window` is set; when it is empty the state returned is not a ready
        // board, which is why callers assert on it.
        json state = WaitFor(game, [](const json& s) { return HasButton(s, "HintNoButton"); });
        window = ShellOutput("xdotool search --sync --name '^Plazora$' | head -1");
        if (window.empty()) {
            ADD_FAILURE() << "no window titled Plazora";
            return state;
        }
        ClickButton(game, state, "HintNoButton");
        return WaitFor(game, BoardReady);
    }

    // Being listed is not enough: a button counts once it is enabled and interactable. A dump
    // without buttons gives false, so a wait simply goes on.
    static bool HasButton(const json& s, const std::string& name) {
        if (!s.contains("buttons"))
            return false;
        for (const auto& b : s["buttons"]) {
            if (b["name"] == name && !b["disabled"].get<bool>() && b["interactable"].get<bool>()) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(GuiPlayTest, RealClicksThroughTheMenuIntoAGameAndEscapeBack) {
    // A coarse frame time keeps the software-rendered frames few.
    GameProcess game(dir / "data", {"--size", "800x500", "--seed", "3", "--frame-time", "0.25"},
                     false);
    json state = WaitFor(game, [](const json& s) {
        return Action(s) == "MainMenu" && HasButton(s, "NewGameButton");
    });
    window = ShellOutput("xdotool search --sync --name '^Plazora$' | head -1");
    ASSERT_FALSE(window.empty()) << "no window titled Plazora";
    ClickButton(game, state, "NewGameButton");
    state = WaitFor(game, [](const json& s) { return HasButton(s, "HintNoButton"); });
    ClickButton(game, state, "HintNoButton");
    state = WaitFor(game, BoardReady);
    const int free = FirstFreeTile(state);
    ASSERT_GE(free, 0);
    // A reference into `state`, so it has to be used before the next wait assigns a new dump to
    // it. The population is copied out for the same reason, to be compared after the landing.
    const auto& point = state["grid"]["tileScreenPoints"][free];
    const int population = state["sharedGameData"]["populationScore"];
    Click(game, point[0].get<double>(), point[1].get<double>());
    state = WaitFor(game, [&](const json& s) { return s["grid"]["tiles"][free] != -1; });
    EXPECT_GT(state["sharedGameData"]["populationScore"].get<int>(), population);

    // The turn has to be over, with merges done and the next building ready, before Escape is
    // pressed.
    state = WaitFor(game, [](const json& s) {
        return s["grid"]["isNextTileReady"].get<bool>() &&
               s["grid"]["isMergeProcessComplete"].get<bool>();
    });
    game.Send("frames 3");
    game.Dump();
    ShellOutput("xdotool key --window " + window + " Escape");
    game.Send("frames 3");
    state = WaitFor(game, [](const json& s) { return Action(s) == "MainMenu"; });
    EXPECT_TRUE(state["gameState"]["isGameSaved"].get<bool>());
    game.Send("screenshot " + (dir / "menu.png").string());
    game.Send("quit");
    // Waiting for the exit comes before looking for the screenshot and the settings, which the
    // game may write up to its end.
    EXPECT_EQ(game.Finish(), 0);
    EXPECT_TRUE(fs::exists(dir / "menu.png"));
    // The window's size is kept for the next run.
    std::ifstream settings(dir / "config" / "plazora" / "settings.ini");
    const std::string text((std::istreambuf_iterator<char>(settings)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[window]"), std::string::npos) << text;
    EXPECT_NE(text.find("width = 800"), std::string::npos) << text;
    EXPECT_NE(text.find("height = 500"), std::string::npos) << text;
    EXPECT_NE(text.find("fullscreen = false"), std::string::npos) << text;
}

// Mean difference of two pictures in a square around a point, 0..255.
double RegionDifference(const Image& a, const Image& b, int cx, int cy, int half) {
    // Both pictures must have the same size, since a's width and height index b too. The square is
    // clipped to the picture, and one wholly outside gives 0. With half = 18 it covers 36 by 36
    // pixels.
    double sum = 0.0;
    int count = 0;
    for (int y = std::max(0, cy - half); y < std::min(a.height, cy + half); ++y) {
        for (int x = std::max(0, cx - half); x < std::min(a.width, cx + half); ++x) {
            for (int c = 0; c < 3; ++c) {
                // Four bytes a pixel, of which alpha is skipped. In a picture 800 wide, x = 3, y =
                // 2 starts at (2 * 800 + 3) * 4 = 6412.
                const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4 + c;
                sum += std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
                ++count;
            }
        }
    }
    return count > 0 ? sum / count : 0.0;
}

// Standard deviation of the grey level: near zero for a blank picture.
double Spread(const Image& image) {
    double sum = 0.0;
    double squares = 0.0;
    const std::size_t pixels = image.rgba.size() / 4;
    for (std::size_t i = 0; i < pixels; ++i) {
        const double grey =
            (image.rgba[i * 4] + image.rgba[i * 4 + 1] + image.rgba[i * 4 + 2]) / 3.0;
        sum += grey;
        squares += grey * grey;
    }
    const double mean = sum / static_cast<double>(pixels);
    // Mean of the squares less the square of the mean. Half the pixels at 0 and half at 200 give
    // 20000 - 10000, a spread of 100. Rounding can push an even picture slightly below zero, which
    // the max keeps out of the root.
    return std::sqrt(std::max(0.0, squares / static_cast<double>(pixels) - mean * mean));
}

TEST_F(GuiPlayTest, QuickstartBoardTakesARealClickAndShowsTheBuilding) {
    GameProcess game(dir / "data",
                     {"--size", "800x500", "--seed", "11", "--frame-time", "0.25", "--quickstart"},
                     false);
    json state = OnTheBoard(game);
    ASSERT_FALSE(window.empty());
    game.Send("wait 1.5");  // the highlight and the dust settle
    const int free = FirstFreeTile(state);
    ASSERT_GE(free, 0);
    const double x = state["grid"]["tileScreenPoints"][free][0].get<double>();
    const double y = state["grid"]["tileScreenPoints"][free][1].get<double>();
    const fs::path before = dir / "before.png";
    const fs::path after = dir / "after.png";
    game.Send("screenshot " + before.string());
    game.Send("frames 1");
    Click(game, x, y);
    state = WaitFor(game, [&](const json& s) { return s["grid"]["tiles"][free] != -1; });
    game.Send("wait 2");
    game.Send("screenshot " + after.string());
    game.Send("frames 1");
    game.Send("quit");
    EXPECT_EQ(game.Finish(), 0);

    const std::optional<Image> a = LoadPng(before);
    const std::optional<Image> b = LoadPng(after);
    ASSERT_TRUE(a && b) << "screenshots were not written";
    // Checked first because a blank picture before the click would also differ from a drawn one
    // after it.
    EXPECT_GT(Spread(*a), 10.0) << "the picture is blank";
    // A building stands where the tile was bare; elsewhere little changed.
    const double atTile =
        RegionDifference(*a, *b, static_cast<int>(x), static_cast<int>(y) - 10, 18);
    // The square is centred 10 pixels above the tile's point, as y grows downwards and the
    // building rises from the tile.
    EXPECT_GT(atTile, 8.0) << "nothing appeared on the clicked tile";
}

// The building's ghost follows the real pointer, and goes when the pointer
// leaves the window rather than staying on the last tile it was over.
TEST_F(GuiPlayTest, ThePointerLeavingTheWindowTakesTheGhostAway) {
    GameProcess game(dir / "data",
                     {"--size", "800x500", "--seed", "5", "--frame-time", "0.25", "--quickstart"},
                     false);
    json state = OnTheBoard(game);
    ASSERT_FALSE(window.empty());
    const int free = FirstFreeTile(state);
    ASSERT_GE(free, 0);
    const auto& point = state["grid"]["tileScreenPoints"][free];
    ShellOutput("xdotool mousemove --window " + window + " " + std::to_string(point[0].get<int>()) +
                " " + std::to_string(point[1].get<int>()));
    game.Send("frames 3");
    state = WaitFor(game, [](const json& s) { return !s["grid"]["preview"].is_null(); });
    EXPECT_TRUE(state["pointer"]["inside"].get<bool>());
    // The preview names its tile as row and column; row 2, column 3 becomes 2 * 5 + 3 = 13,
    // comparable with `free`.
    EXPECT_EQ(state["grid"]["preview"]["tile"][0].get<int>() * 5 +
                  state["grid"]["preview"]["tile"][1].get<int>(),
              free);
    // The display's far corner lies outside the 800 x 500 window.
    ShellOutput("xdotool mousemove 1279 799");
    game.Send("frames 3");
    // Without --window the move above counts from the display's corner. The preview is read from
    // the same dump that first reports the pointer outside, so the ghost may not linger after
    // that.
    state = WaitFor(game, [](const json& s) { return !s["pointer"]["inside"].get<bool>(); });
    EXPECT_TRUE(state["grid"]["preview"].is_null());
    game.Send("quit");
    EXPECT_EQ(game.Finish(), 0);
}

}  // namespace
}  // namespace pz::test
