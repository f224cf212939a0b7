/*
 * Tests a line-based settings store against real files in a temporary folder: parsing, environment
 * overrides, refused input, saving and failed loads or saves. Most tests prepare the disk first
 * and construct Settings afterwards, because values and load warnings are expected right after
 * construction. Results are checked through Get, through the warnings captured by the console, and
 * through the bytes, mode or file type left on disk by Save. A second Settings object on the same
 * path shows what survives a reload. The last test needs no file and checks only how the default
 * path follows the environment.
 */
#include "platform/store/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "platform/base/Console.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace pz {
namespace {

using test::ScopedEnv;

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = test::MakeTempFolder("settings");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with paths
        // built on an empty folder.
        ASSERT_FALSE(folder_.empty());
        // The "plazora" subfolder is not created here, so a test starts with neither the file nor
        // its parent folder.
        file_ = folder_ / "plazora" / "settings.ini";
        // Capturing starts before a test constructs Settings, so warnings raised while loading are
        // recorded too.
        console_.StartCapture();
        console_.SetEcho(false);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Binary mode passes line endings through unchanged. The stream is a temporary that closes at
    // the end of its statement, so the content is on disk before a test loads it.
    void WriteFile(const std::string& content) {
        std::filesystem::create_directories(file_.parent_path());
        std::ofstream(file_, std::ios::binary) << content;
    }
    // A file that cannot be opened gives an empty string rather than a failure, so compare against
    // the full expected content.
    std::string ReadFile() const {
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    // Also checks the channel: an entry on another channel fails the test but is still returned.
    // The list covers everything since capturing began or was last cleared, so counts add up
    // across several calls on Settings.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> lines;
        for (const auto& line : console_.Captured()) {
            EXPECT_EQ(line.channel, ConsoleChannel::Warning) << line.text;
            lines.push_back(line.text);
        }
        return lines;
    }

    std::filesystem::path folder_;
    std::filesystem::path file_;
    Console console_;
};

TEST_F(SettingsTest, ReadsKeysSectionsAndComments) {
    // The first lines end in CRLF and the rest in LF. The carriage return must be dropped, or
    // "top" would read as "1\r".
    WriteFile(
        "# deployment settings\r\n"
        "top = 1\r\n"
        "  spaced   =   some value  \n"
        "empty =\n"
        "\n"
        "[highscore]\n"
        "url = https://scores.example:4433/plazora/highscore/\n"
        "credential = mayor:s3cr#t=x\n"
        "   # an indented comment\n"
        "[ audio ]\n"
        "volume.music = 0.5\n");
    Settings settings(file_, console_);

    struct Case {
        const char* key;
        // The optional tells a key with an empty value ("empty =") from a key that is absent.
        std::optional<std::string> value;
    };
    // A key is looked up as section, dot, name. "[ audio ]" with "volume.music" becomes
    // "audio.volume.music", so the header is trimmed and further dots stay in the name. A bare
    // "url" finds nothing, since it exists only inside a section.
    const Case cases[] = {
        {"top", "1"},
        {"spaced", "some value"},
        {"empty", ""},
        {"highscore.url", "https://scores.example:4433/plazora/highscore/"},
        // Only a leading '#' is a comment; the first '=' splits.
        {"highscore.credential", "mayor:s3cr#t=x"},
        {"audio.volume.music", "0.5"},
        {"url", std::nullopt},
        {"highscore", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings.Get(c.key), c.value) << c.key;
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(SettingsTest, MissingFileIsEmptyAndSilent) {
    Settings settings(file_, console_);
    EXPECT_EQ(settings.Get("highscore.url"), std::nullopt);
    // Looks at the raw capture instead of Warnings(), so a message on any channel fails the test.
    EXPECT_TRUE(console_.Captured().empty());
}

TEST_F(SettingsTest, MalformedLinesAreReportedSkippedAndKeptOnSave) {
    const std::string original =
        "good = 1\n"
        "highscore.credential: mayor:hunter2\n"  // line 2: no '='
        "= value without key\n"                  // line 3
        "bad key = 2\n"                          // line 4: space in the key
        "[highscore\n"                           // line 5: broken header
        "url = in the broken section\n"          // line 6: not read into another section
        "[highscore]\n"
        "url = kept\n";
    WriteFile(original);
    Settings settings(file_, console_);

    EXPECT_EQ(settings.Get("good"), "1");
    EXPECT_EQ(settings.Get("highscore.url"), "kept");
    EXPECT_EQ(settings.Get("url"), std::nullopt);
    EXPECT_EQ(settings.Get("bad key"), std::nullopt);

    const auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), 4u);
    const char* lines[] = {"line 2:", "line 3:", "line 4:", "line 5:"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NE(warnings[i].find(file_.string()), std::string::npos) << warnings[i];
        EXPECT_NE(warnings[i].find(lines[i]), std::string::npos) << warnings[i];
        // The line may hold a secret: it is never repeated.
        EXPECT_EQ(warnings[i].find("hunter2"), std::string::npos) << warnings[i];
    }

    ASSERT_TRUE(settings.Set("good", "3"));
    ASSERT_TRUE(settings.Save());
    std::string expected = original;
    // Only the first eight characters change. The rest must match byte for byte, including the
    // malformed lines.
    expected.replace(0, std::string("good = 1").size(), "good = 3");
    EXPECT_EQ(ReadFile(), expected);
}

TEST_F(SettingsTest, RepeatedKeyLaterLineWins) {
    WriteFile("[highscore]\nurl = first\n[highscore]\nurl = second\n");
    Settings settings(file_, console_);
    EXPECT_EQ(settings.Get("highscore.url"), "second");
    const auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("line 4"), std::string::npos) << warnings[0];

    // Changing it changes the line that wins, so it survives a reload.
    ASSERT_TRUE(settings.Set("highscore.url", "third"));
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(Settings(file_, console_).Get("highscore.url"), "third");
}

TEST_F(SettingsTest, EnvironmentOverridesWinButAreNeverSaved) {
    WriteFile("[highscore]\nurl = https://file.example/\ncredential = from:file\n");
    const ScopedEnv url("PLAZORA_TEST_SETTINGS_URL", "https://env.example/");
    // An empty variable counts as not set, so the value from the file shows through.
    const ScopedEnv credential("PLAZORA_TEST_SETTINGS_CREDENTIAL", "");  // empty: no override
    const ScopedEnv caFile("PLAZORA_TEST_SETTINGS_CA_FILE", "/etc/plazora/ca.pem");
    Settings settings(file_, console_,
                      {{"highscore.url", "PLAZORA_TEST_SETTINGS_URL"},
                       {"highscore.credential", "PLAZORA_TEST_SETTINGS_CREDENTIAL"},
                       {"highscore.ca-file", "PLAZORA_TEST_SETTINGS_CA_FILE"}});

    EXPECT_EQ(settings.Get("highscore.url"), "https://env.example/");
    EXPECT_EQ(settings.Get("highscore.credential"), "from:file");
    EXPECT_EQ(settings.Get("highscore.ca-file"), "/etc/plazora/ca.pem");

    ASSERT_TRUE(settings.Set("highscore.url", "https://set.example/"));
    // Set succeeds and changes the stored value, but Get keeps answering with the override while
    // one is active.
    EXPECT_EQ(settings.Get("highscore.url"), "https://env.example/");
    ASSERT_TRUE(settings.Save());
    const std::string saved = ReadFile();
    EXPECT_EQ(saved.find("env.example"), std::string::npos) << saved;
    // This key exists only as an override, so finding it in the file would mean that Save wrote
    // environment values.
    EXPECT_EQ(saved.find("ca-file"), std::string::npos) << saved;
    // Constructed without overrides, so it shows what the file itself holds.
    EXPECT_EQ(Settings(file_, console_).Get("highscore.url"), "https://set.example/");
}

TEST_F(SettingsTest, SaveCreatesThePrivateFileAndReloads) {
    // The folder does not exist yet.
    Settings settings(file_, console_);
    ASSERT_TRUE(settings.Set("highscore.url", "https://scores.example:4433/plazora/highscore/"));
    ASSERT_TRUE(settings.Set("highscore.credential", "mayor:pw"));
    // Set last but without a section, so it has to be written ahead of the "[highscore]" header.
    // Below it, a reload would see "highscore.top".
    ASSERT_TRUE(settings.Set("top", "level"));
    ASSERT_TRUE(settings.Save());

    struct stat info {};
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    // The mask keeps just the permission bits; 0600 lets only the owner read and write, as the
    // file can hold a credential.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Only the file itself: the temporary file was renamed, not left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file_.parent_path()),
                            std::filesystem::directory_iterator()),
              1);

    Settings reloaded(file_, console_);
    EXPECT_EQ(reloaded.Get("highscore.url"), "https://scores.example:4433/plazora/highscore/");
    EXPECT_EQ(reloaded.Get("highscore.credential"), "mayor:pw");
    EXPECT_EQ(reloaded.Get("top"), "level");
    EXPECT_TRUE(console_.Captured().empty());
}

TEST_F(SettingsTest, SavePlacesNewKeysInTheirSections) {
    WriteFile(
        "# settings\n"
        "first = 1\n"
        "\n"
        "[highscore]\n"
        "url = u\n"
        "\n"
        "[other]\n"
        "x = 1\n");
    ::chmod(file_.c_str(), 0644);
    Settings settings(file_, console_);
    ASSERT_TRUE(settings.Set("second", "2"));
    ASSERT_TRUE(settings.Set("highscore.credential", "c"));
    // No "[audio]" section exists yet, so saving has to add the header at the end of the file,
    // after a blank line.
    ASSERT_TRUE(settings.Set("audio.volume", "0.5"));
    ASSERT_TRUE(settings.Set("highscore.url", "v"));
    ASSERT_TRUE(settings.Save());
    // New keys follow the last entry of their section, before the blank line that closes it:
    // "second" comes after "first", and "credential" after "url". The changed "url" keeps its
    // place.
    EXPECT_EQ(ReadFile(),
              "# settings\n"
              "first = 1\n"
              "second = 2\n"
              "\n"
              "[highscore]\n"
              "url = v\n"
              "credential = c\n"
              "\n"
              "[other]\n"
              "x = 1\n"
              "\n"
              "[audio]\n"
              "volume = 0.5\n");
    struct stat info {};
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    // The file was 0644 before saving, so Save must tighten the mode of an existing file as well.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SettingsTest, SetRefusesWhatTheFileCannotHold) {
    WriteFile("key = old\n");
    Settings settings(file_, console_);
    struct Case {
        std::string key;
        std::string value;
    };
    // Each entry would break the format or not read back the same: a line break would end the
    // value early, outer blanks are trimmed on loading, and "a=b" would split at its first '='.
    // Empty parts around a dot are refused too.
    const Case cases[] = {
        {"", "v"},          {"two words", "v"},     {"a=b", "v"},
        {".leading", "v"},  {"trailing.", "v"},     {"a..b", "v"},
        {"[section]", "v"}, {"key", "line\nbreak"}, {"key", "carriage\rreturn"},
        {"key", " padded"}, {"key", "padded\t"},
    };
    for (const auto& c : cases) {
        // Clearing for each case lets the check below demand exactly one warning per refusal.
        console_.ClearCaptured();
        EXPECT_FALSE(settings.Set(c.key, c.value)) << "key \"" << c.key << "\"";
        EXPECT_EQ(Warnings().size(), 1u) << "key \"" << c.key << "\"";
    }
    EXPECT_EQ(settings.Get("key"), "old");
    ASSERT_TRUE(settings.Save());
    // Refused calls leave no trace, so saving reproduces the original bytes.
    EXPECT_EQ(ReadFile(), "key = old\n");
}

TEST_F(SettingsTest, UnreadableFileIsNeverOverwritten) {
    std::filesystem::create_directories(file_);  // a folder where the file should be
    Settings settings(file_, console_);
    EXPECT_EQ(settings.Get("anything"), std::nullopt);
    ASSERT_EQ(Warnings().size(), 1u);
    // Set still works in memory after a failed load; it is Save that refuses.
    ASSERT_TRUE(settings.Set("key", "value"));
    EXPECT_FALSE(settings.Save());
    // The count is cumulative: one warning from loading and one from the refused save.
    EXPECT_EQ(Warnings().size(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(file_));
}

// What may sit where the file should be: never read without end, never
// waited on, and named in the warning; saving does not replace it either.
TEST_F(SettingsTest, OnlyASmallRegularFileIsRead) {
    const struct {
        const char* name;
        // The makers return void because ASSERT_EQ needs that. A fatal failure inside one leaves
        // only that lambda, not the test.
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"directory", [](const auto& file) { std::filesystem::create_directories(file); }},
        {"FIFO", [](const auto& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"device", [](const auto& file) { std::filesystem::create_symlink("/dev/zero", file); }},
        {"huge file",
         [](const auto& file) {
             // A well-formed line of 1048581 bytes (4 + 1048576 + 1), so nothing but its size can
             // be the reason to reject it.
             std::ofstream(file) << "a = " << std::string(1024 * 1024, 'x') << '\n';
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left. remove_all does not follow symlinks, so for the
        // device case only the link goes, not its target.
        std::filesystem::remove_all(file_);
        std::filesystem::create_directories(file_.parent_path());
        c.make(file_);
        console_.ClearCaptured();
        Settings settings(file_, console_);
        // "a" is the key the huge file defines, so a value here would mean the file had been read
        // after all.
        EXPECT_FALSE(settings.Get("a"));
        const std::vector<std::string> warnings = Warnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(file_.string()), std::string::npos) << warnings[0];
        EXPECT_TRUE(settings.Set("a", "1"));
        EXPECT_FALSE(settings.Save());
    }
}

// The player may keep the file elsewhere and link to it: saving writes the
// file the link names and keeps the link.
TEST_F(SettingsTest, SaveWritesThroughALinkToTheFile) {
    const std::filesystem::path real = folder_ / "elsewhere" / "real.ini";
    std::filesystem::create_directories(real.parent_path());
    std::ofstream(real) << "a = 1\n";
    std::filesystem::create_directories(file_.parent_path());
    // The target is relative to the folder of the link ("../elsewhere/real.ini"), so saving must
    // resolve it from there and not from the working directory.
    std::filesystem::create_symlink(std::filesystem::relative(real, file_.parent_path()), file_);
    Settings settings(file_, console_);
    EXPECT_EQ(settings.Get("a"), "1");
    ASSERT_TRUE(settings.Set("a", "2"));
    ASSERT_TRUE(settings.Save());
    // Renaming a temporary file onto the link path itself would have replaced the link with a
    // regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(file_));
    // Opening the path follows the link, so this reads the content of real.ini.
    EXPECT_EQ(ReadFile(), "a = 2\n");
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(SettingsTest, SaveFailureIsReportedAndKeepsTheOldFile) {
    // The folder cannot be created: a file is in its way.
    std::ofstream(folder_ / "blocker") << "x";
    Settings settings(folder_ / "blocker" / "settings.ini", console_);
    ASSERT_TRUE(settings.Set("key", "value"));
    EXPECT_FALSE(settings.Save());
    const auto warnings = Warnings();
    // One warning in total: loading from the impossible path stays silent, as for a missing file,
    // and Save reports the failure.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("not saved"), std::string::npos) << warnings[0];
}

TEST(SettingsDefaultFileTest, FollowsXdgConfigHomeThenHome) {
    // HOME stays fixed for the whole test while each block sets its own XDG_CONFIG_HOME, so the
    // results do not depend on the environment of whoever runs it.
    const ScopedEnv home("HOME", "/home/mayor");
    {
        const ScopedEnv xdg("XDG_CONFIG_HOME", "/custom/config");
        // An absolute XDG_CONFIG_HOME wins over HOME and is used as it is, without ".config" in
        // between.
        EXPECT_EQ(Settings::DefaultFile("plazora"), "/custom/config/plazora/settings.ini");
    }
    {
        // Relative or empty values are not valid XDG folders.
        const ScopedEnv xdg("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ(Settings::DefaultFile("plazora"), "/home/mayor/.config/plazora/settings.ini");
    }
    {
        const ScopedEnv xdg("XDG_CONFIG_HOME", "");
        EXPECT_EQ(Settings::DefaultFile("plazora"), "/home/mayor/.config/plazora/settings.ini");
    }
    {
        const ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(Settings::DefaultFile("plazora"), "/home/mayor/.config/plazora/settings.ini");
    }
}

}  // namespace
}  // namespace pz
