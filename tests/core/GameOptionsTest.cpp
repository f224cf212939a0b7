/*
 * Tests the player's options against a real settings.ini in a temporary folder. A restart is
 * played by building Settings and GameOptions anew over the same file, so a value that comes back
 * must have been written there. Tables of cases cover storing, refusing bad values and stepping,
 * while the captured console shows which warnings were given. The last test does without a
 * settings file and expects defaults and changes held in memory.
 */
#include "core/GameOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Console.h"
#include "platform/store/Settings.h"
#include "support/TempFolder.h"

namespace pz {
namespace {

// The order shows in the stepping test: the language choices run system, de, en, fr and then round
// again.
const std::vector<std::string> kLanguages{"de", "en", "fr"};

class GameOptionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = test::MakeTempFolder("options");
        ASSERT_FALSE(folder_.empty());
        // A path and no more; the file does not exist until a test or the options write it.
        file_ = folder_ / "settings.ini";
        console_.StartCapture();
        console_.SetEcho(false);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // A start of the game: the file read afresh.
    GameOptions& Start() {
        // Both objects are replaced, settings first, since the new options take a pointer to them.
        // A reference from an earlier Start is dead after this call.
        settings_ = std::make_unique<Settings>(file_, console_);
        options_ = std::make_unique<GameOptions>(settings_.get(), console_, kLanguages);
        return *options_;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // following Start reads it. Earlier content is replaced.
    void WriteFile(const std::string& content) { std::ofstream(file_) << content; }
    std::string ReadFile() const {
        std::ifstream in(file_);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    // Gathers warnings from all starts since the console was last cleared, not just the latest.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> lines;
        for (const auto& line : console_.Captured()) {
            if (line.channel == ConsoleChannel::Warning) {
                lines.push_back(line.text);
            }
        }
        return lines;
    }

    std::filesystem::path folder_;
    std::filesystem::path file_;
    Console console_;
    // Declared before options_, so it is destroyed after the options that point to it.
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<GameOptions> options_;
};

struct Choice {
    const char* key;
    const char* value;  // not the default
};

// Every option the screen offers is written to settings.ini at once and is
// what the next start reads back.
TEST_F(GameOptionsTest, EveryOptionSurvivesARestart) {
    const Choice choices[] = {
        {GameOptions::VOLUME, "40"},
        {GameOptions::AMBIENCE_VOLUME, "60"},
        {GameOptions::REDUCED_MOTION, "true"},
        {GameOptions::ANIMATION_SPEED, "fastest"},
        {GameOptions::INTERFACE_SCALE, "130"},
        {GameOptions::FULLSCREEN, "true"},
        {GameOptions::PAUSE_ON_FOCUS_LOSS, "false"},
        {GameOptions::GRAPHICS_QUALITY, "low"},
        {GameOptions::LANGUAGE, "fr"},
    };
    GameOptions& first = Start();
    // Ties the table to the real list: an option added to the game fails here until it gets a
    // case.
    ASSERT_EQ(first.Options().size(), std::size(choices)) << "an option without a case here";
    for (const Choice& choice : choices) {
        // If the value were already the default, a write that got lost would go unnoticed after
        // the restart.
        EXPECT_NE(first.Get(choice.key), choice.value) << choice.key << " already holds it";
        EXPECT_TRUE(first.Set(choice.key, choice.value)) << choice.key;
    }
    // From here on first must not be used, as this call destroys the options it refers to.
    GameOptions& again = Start();
    for (const Choice& choice : choices) {
        EXPECT_EQ(again.Get(choice.key), choice.value) << choice.key;
    }
    // GoogleTest evaluates the streamed part on failure alone, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Warnings().empty()) << Warnings().front();
}

struct BadValue {
    // The complete content of the file for this case, section header included.
    const char* line;
    const char* key;
    const char* fallback;
};

// A value the option cannot take: one warning that names the key, the
// default in its place, and the player's line left in the file.
TEST_F(GameOptionsTest, ABadValueWarnsOnceAndGivesTheDefault) {
    // The numbers fail in different ways: 101 and -10 lie outside 0 to 100, 45 falls between the
    // steps 40 and 50, and 80 and 160 lie outside the scale's 90 to 150. The flags show that yes,
    // 1 and TRUE are not taken for true.
    const BadValue cases[] = {
        {"[sound]\nvolume = loud\n", GameOptions::VOLUME, "100"},
        {"[sound]\nvolume = 101\n", GameOptions::VOLUME, "100"},
        {"[sound]\nvolume = -10\n", GameOptions::VOLUME, "100"},
        {"[sound]\nvolume = 45\n", GameOptions::VOLUME, "100"},  // off the steps
        {"[sound]\nvolume = 50 %\n", GameOptions::VOLUME, "100"},
        {"[interface]\nscale = 80\n", GameOptions::INTERFACE_SCALE, "100"},
        {"[interface]\nscale = 160\n", GameOptions::INTERFACE_SCALE, "100"},
        {"[interface]\nlanguage = xx\n", GameOptions::LANGUAGE, "system"},
        {"[animation]\nspeed = warp\n", GameOptions::ANIMATION_SPEED, "normal"},
        {"[motion]\nreduced = yes\n", GameOptions::REDUCED_MOTION, "false"},
        {"[window]\nfullscreen = 1\n", GameOptions::FULLSCREEN, "false"},
        {"[window]\npause-on-focus-loss = TRUE\n", GameOptions::PAUSE_ON_FOCUS_LOSS, "true"},
        {"[graphics]\nquality = ultra\n", GameOptions::GRAPHICS_QUALITY, "auto"},
    };
    for (const BadValue& bad : cases) {
        // Warnings of the case before would otherwise be counted again below.
        console_.ClearCaptured();
        WriteFile(bad.line);
        GameOptions& options = Start();
        EXPECT_EQ(options.Get(bad.key), bad.fallback) << bad.line;
        const std::vector<std::string> warnings = Warnings();
        // Must stop the test on failure, because the next line reads the first warning.
        ASSERT_EQ(warnings.size(), 1u) << bad.line;
        EXPECT_NE(warnings[0].find(std::string("\"") + bad.key + "\""), std::string::npos)
            << warnings[0];
        // Compared whole, so even a tidied space or an added default would fail.
        EXPECT_EQ(ReadFile(), bad.line) << "the file was changed";
    }
}

struct StepCase {
    const char* key;
    const char* from;
    int direction;
    const char* to;
};

// Left and Right on a row: choices go round, numbers stop at their ends.
TEST_F(GameOptionsTest, StepsGoRoundChoicesAndStopAtTheEndsOfNumbers) {
    // Speed runs normal, fast, fastest, so one step on from fastest is normal again. Volume moves
    // by 10: 50 becomes 60, but 100 stays 100 and 0 stays 0.
    const StepCase cases[] = {
        {GameOptions::ANIMATION_SPEED, "normal", 1, "fast"},
        {GameOptions::ANIMATION_SPEED, "fastest", 1, "normal"},
        {GameOptions::ANIMATION_SPEED, "normal", -1, "fastest"},
        {GameOptions::REDUCED_MOTION, "false", 1, "true"},
        {GameOptions::LANGUAGE, "system", 1, "de"},
        {GameOptions::LANGUAGE, "system", -1, "fr"},
        {GameOptions::VOLUME, "50", 1, "60"},
        {GameOptions::VOLUME, "100", 1, "100"},
        {GameOptions::VOLUME, "0", -1, "0"},
        {GameOptions::INTERFACE_SCALE, "90", -1, "90"},
        {GameOptions::INTERFACE_SCALE, "140", 1, "150"},
    };
    GameOptions& options = Start();
    for (const StepCase& step : cases) {
        // Set has to answer true even if the option already holds the value, as in the first case,
        // where normal is the default.
        ASSERT_TRUE(options.Set(step.key, step.from));
        const bool changed = options.Step(step.key, step.direction);
        EXPECT_EQ(options.Get(step.key), step.to) << step.key << " from " << step.from;
        // Step reports whether the value moved, so it is false at an end, such as 100 to 100. The
        // std::string makes this a comparison of text and not of pointers.
        EXPECT_EQ(changed, std::string(step.from) != step.to) << step.key << " from " << step.from;
    }
}

// A change reaches the listeners (which apply it) once; a refused one
// neither changes the value nor reaches them nor the file.
TEST_F(GameOptionsTest, ListenersHearEveryChangeAndNoRefusedOne) {
    GameOptions& options = Start();
    std::vector<std::string> heard;
    options.AddListener([&](const std::string& key) { heard.push_back(key); });
    EXPECT_TRUE(options.Set(GameOptions::VOLUME, "30"));
    // 33 is within the range but off the steps of ten, so it is refused just like the unknown key
    // after it.
    EXPECT_FALSE(options.Set(GameOptions::VOLUME, "33"));
    EXPECT_FALSE(options.Set("no.such.option", "1"));
    EXPECT_TRUE(options.Step(GameOptions::REDUCED_MOTION, 1));
    // Four attempts, two entries: one each for the accepted Set and the Step, in that order.
    EXPECT_EQ(heard, (std::vector<std::string>{GameOptions::VOLUME, GameOptions::REDUCED_MOTION}));
    // The stored text is a percentage and the getter gives a fraction: 30 becomes 0.3.
    EXPECT_FLOAT_EQ(options.Volume(), 0.3f);
    EXPECT_TRUE(options.ReducedMotion());
    // A fresh start reads the file, so this would show 33 had the refused value been written. The
    // options reference above is dead afterwards.
    EXPECT_EQ(Start().Get(GameOptions::VOLUME), "30");
}

// Without a settings file (tests, tools) every option has its default and
// changes stay in memory.
TEST_F(GameOptionsTest, WithoutSettingsTheDefaultsHold) {
    // Built by hand with a null settings pointer, since Start would always supply one.
    GameOptions options(nullptr, console_, kLanguages);
    EXPECT_FLOAT_EQ(options.Volume(), 1.0f);
    EXPECT_FLOAT_EQ(options.InterfaceScale(), 1.0f);
    EXPECT_FLOAT_EQ(options.AnimationSpeed(), 1.0f);
    EXPECT_FALSE(options.ReducedMotion());
    EXPECT_TRUE(options.Flag(GameOptions::PAUSE_ON_FOCUS_LOSS));
    EXPECT_TRUE(options.Set(GameOptions::ANIMATION_SPEED, "fast"));
    EXPECT_GT(options.AnimationSpeed(), 1.0f);
    // The accepted change to the speed must not have created a file either.
    EXPECT_FALSE(std::filesystem::exists(file_));
}

}  // namespace
}  // namespace pz
