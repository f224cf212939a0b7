#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/Console.h"
#include "platform/store/Settings.h"
#include "support/GameProcess.h"
#include "support/XvfbSession.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;

// A window size in settings.ini far beyond any display: the game still
// opens, says so naming settings.ini, and stores a size that fits.
TEST(GuiWindowSizeTest, AStoredSizeLargerThanTheDisplayIsFittedAndKept) {
    std::string error;
    if (SharedDisplay(error) == nullptr) {
        FAIL() << "the window tests need Xvfb (scripts/install-deps installs it): " << error;
    }
    const fs::path dir =
        fs::temp_directory_path() / ("plazora-gui-size-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const fs::path settingsFile = dir / "config" / "plazora" / "settings.ini";
    fs::create_directories(settingsFile.parent_path());
    std::ofstream(settingsFile) << "[window]\nwidth = 16384\nheight = 16384\n";
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);

    GameProcess game(dir / "data", {}, false);
    game.Send("frames 3");
    game.Send("quit");  // a finished script would leave the window to the player
    EXPECT_EQ(game.Finish(), 0) << game.Errors();
    const std::string errors = game.Errors();
    EXPECT_NE(errors.find("settings.ini"), std::string::npos) << errors;
    EXPECT_NE(errors.find("16384x16384"), std::string::npos) << errors;

    std::ostringstream ignored;
    Console console(ignored, ignored);
    const Settings stored(settingsFile, console);
    const int width = std::stoi(stored.Get("window.width").value_or("0"));
    const int height = std::stoi(stored.Get("window.height").value_or("0"));
    EXPECT_GT(width, 0);
    EXPECT_LT(width, 16384);
    EXPECT_GT(height, 0);
    EXPECT_LT(height, 16384);
    if (!HasFailure())
        fs::remove_all(dir);
}

}  // namespace
}  // namespace pz::test
