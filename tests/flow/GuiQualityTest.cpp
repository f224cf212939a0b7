/*
 * Starts the game once per case with a graphics quality taken from the settings file, the command
 * line or neither, and compares the levels in its dump and the warnings on its error output with
 * what the case expects. The settings file and the environment have to be in place before the
 * process starts. A separate test covers a level the command line refuses, where the game exits
 * instead of playing.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/GameProcess.h"
#include "support/XvfbSession.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;

struct QualityCase {
    const char* name;
    const char* setting;  // graphics.quality in settings.ini; nullptr: none
    std::vector<std::string> args;
    bool headless;
    // The command line wins over the setting; with neither, or with a setting that is no level,
    // this is "auto".
    const char* requested;
    const char* active;   // nullptr: none (no window)
    const char* warning;  // a piece of the one warning expected; nullptr: none
};

// Found by googletest through the argument's namespace, so a failure names the case instead of
// printing its bytes.
void PrintTo(const QualityCase& c, std::ostream* out) {
    *out << c.name;
}

class GuiQualityTest : public ::testing::TestWithParam<QualityCase> {};

// Where the level comes from, what the dump says of it, and what a bad
// setting costs: one warning, and the automatic choice.
TEST_P(GuiQualityTest, TheDumpShowsTheRequestedAndTheActiveLevel) {
    const QualityCase& c = GetParam();
    std::string error;
    // The headless case never asks for a display, so it also runs where Xvfb is absent.
    if (!c.headless && SharedDisplay(error) == nullptr) {
        FAIL() << "the window tests need Xvfb (scripts/install-deps installs it): " << error;
    }
    // The cases share one process id, so the case's name keeps their directories apart.
    const fs::path dir = fs::temp_directory_path() / ("plazora-gui-quality-" + std::string(c.name) +
                                                      "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const fs::path settingsFile = dir / "config" / "plazora" / "settings.ini";
    // An ofstream does not create directories, so the path must exist before the file is written.
    fs::create_directories(settingsFile.parent_path());
    if (c.setting != nullptr) {
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the game starts.
        std::ofstream(settingsFile) << "[graphics]\nquality = " << c.setting << "\n";
    }
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);

    GameProcess game(dir / "data", c.args, c.headless);
    game.Send("frames 3");
    const std::optional<nlohmann::json> dump = game.Dump();
    game.Send("quit");
    // Finish comes before the error output is searched, so that warnings printed up to the exit
    // are counted.
    EXPECT_EQ(game.Finish(), 0) << game.Errors();
    ASSERT_TRUE(dump) << game.Errors();
    const nlohmann::json& quality = (*dump)["quality"];
    EXPECT_EQ(quality["requested"], c.requested) << quality;
    if (c.active != nullptr) {
        EXPECT_EQ(quality["active"], c.active) << quality;
    } else {
        EXPECT_TRUE(quality["active"].is_null()) << quality;
    }
    const std::string errors = game.Errors();
    // Counts occurrences rather than just finding one, so that a warning given twice fails too.
    const auto count = [&](const std::string& piece) {
        std::size_t n = 0;
        for (std::size_t at = errors.find(piece); at != std::string::npos;
             at = errors.find(piece, at + 1)) {
            ++n;
        }
        return n;
    };
    if (c.warning != nullptr) {
        EXPECT_EQ(count("graphics.quality"), 1u) << errors;
        EXPECT_NE(errors.find(c.warning), std::string::npos) << errors;
    } else {
        EXPECT_EQ(count("graphics.quality"), 0u) << errors;
    }
    if (!HasFailure()) {
        fs::remove_all(dir);
    }
}

// Xvfb draws with a software renderer: the automatic choice starts at low.
INSTANTIATE_TEST_SUITE_P(
    GuiSources, GuiQualityTest,
    ::testing::Values(
        QualityCase{"Default", nullptr, {}, false, "auto", "low", nullptr},
        QualityCase{"Setting", "medium", {}, false, "medium", "medium", nullptr},
        QualityCase{
            "CommandLineOverSetting", "low", {"--quality", "high"}, false, "high", "high", nullptr},
        QualityCase{"BadSetting",
                    "ultra",
                    {},
                    false,
                    "auto",
                    "low",
                    "is not one of auto, low, medium, high; using auto"},
        QualityCase{"Headless", "high", {}, true, "high", nullptr, nullptr}),
    [](const ::testing::TestParamInfo<QualityCase>& info) { return std::string(info.param.name); });

TEST(QualityCommandLineTest, AWrongLevelIsABadCommandLine) {
    const fs::path dir =
        fs::temp_directory_path() / ("plazora-quality-cl-" + std::to_string(getpid()));
    fs::remove_all(dir);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    GameProcess game(dir / "data", {"--quality", "fast"}, true);
    // No command is sent: the game has to end by itself, with status 2 for a bad command line.
    EXPECT_EQ(game.Finish(), 2);
    EXPECT_NE(game.Errors().find("--quality needs auto, low, medium or high, not \"fast\""),
              std::string::npos)
        << game.Errors();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pz::test
