#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Console.h"
#include "platform/ui/Localization.h"
#include "platform/ui/LocalizedString.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

class LocalizationTest : public ::testing::Test {
  protected:
    std::ostringstream out;
    std::ostringstream err;
    Console console{out, err};
    fs::path dir;  // a scratch assets directory, for broken tables

    void SetUp() override { console.StartCapture(); }
    void TearDown() override {
        if (!dir.empty()) {
            fs::remove_all(dir);
        }
    }
    void WriteTable(const std::string& language, const std::string& text) {
        if (dir.empty()) {
            std::string pattern = (fs::temp_directory_path() / "plazora-strings-XXXXXX").string();
            ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
            dir = pattern;
            fs::create_directories(dir / Localization::kDirectory);
        }
        std::ofstream(dir / Localization::kDirectory / (language + ".json")) << text;
    }
    int Count(ConsoleChannel channel) const {
        int n = 0;
        for (const auto& line : console.Captured()) {
            n += line.channel == channel ? 1 : 0;
        }
        return n;
    }
};

TEST_F(LocalizationTest, EveryTableHasTheSameKeysAndTextForEachOfThem) {
    const fs::path assets = PLAZORA_SOURCE_ASSETS;
    const std::vector<std::string> languages = Localization::AvailableLanguages(assets);
    ASSERT_EQ(languages, (std::vector<std::string>{"de", "en", "fr"}));
    auto keysOf = [&](const std::string& language) {
        std::ifstream in(assets / Localization::kDirectory / (language + ".json"));
        const nlohmann::json table = nlohmann::json::parse(in);
        std::set<std::string> keys;
        for (const auto& [key, value] : table.items()) {
            EXPECT_TRUE(value.is_string() && !value.get<std::string>().empty())
                << language << " " << key;
            keys.insert(key);
        }
        return keys;
    };
    const std::set<std::string> englishKeys = keysOf("en");
    for (const std::string& language : languages) {
        EXPECT_EQ(keysOf(language), englishKeys) << language;
    }
    for (const char* key :
         {"mainmenu.soundon", "mainmenu.soundoff", "gameover.title", "fps", "tutorial.page5",
          "building.0", "building.7", "mainmenu.record.games"}) {
        EXPECT_EQ(englishKeys.count(key), 1u) << key;
    }
}

TEST_F(LocalizationTest, TheLanguageComesFromTheOptionOrTheFirstLocaleVariableSet) {
    struct Case {
        std::optional<std::string> option;
        Localization::LocaleVariables locale;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {"fr_FR.UTF-8", "", "de_DE.UTF-8"}, "fr"},  // LC_ALL beats LANG
        {std::nullopt, {"", "de_AT", "fr_FR.UTF-8"}, "de"},        // so does LC_MESSAGES
        {std::nullopt, {"", "", "de_DE.UTF-8"}, "de"},
        {std::nullopt, {"", "", "fr_CA.UTF-8"}, "fr"},
        {std::nullopt, {"", "", "de_DE@euro"}, "de"},
        {std::nullopt, {"C", "", "de_DE.UTF-8"}, "en"},  // C means untranslated
        {std::nullopt, {"", "", "POSIX"}, "en"},
        {std::nullopt, {"C.UTF-8", "", "fr_FR.UTF-8"}, "en"},
        {std::nullopt, {"", "", "ja_JP.UTF-8"}, "en"},  // no table
        {std::nullopt, {"", "", ""}, "en"},
        {"fr", {"", "", "de_DE.UTF-8"}, "fr"},  // the option beats the locale
        {"DE", {"fr_FR", "", ""}, "de"},
        {"xx", {"", "", "de_DE.UTF-8"}, "en"},
        {"../en", {"", "", ""}, "en"},
    };
    for (const Case& c : cases) {
        const auto table = Localization::Load(PLAZORA_SOURCE_ASSETS, c.option, c.locale, console);
        EXPECT_EQ(table->Language(), c.expected)
            << c.option.value_or("-") << " " << c.locale.lcAll << "/" << c.locale.lcMessages << "/"
            << c.locale.lang;
    }
    EXPECT_EQ(Count(ConsoleChannel::Error), 0);
    EXPECT_EQ(Count(ConsoleChannel::Warning), 2);  // only the options without a table warn
}

TEST_F(LocalizationTest, MissingKeysFallBackToEnglishThenToTheKeyWithOneWarningEach) {
    WriteTable("en", R"({"menu.play": "Play", "menu.quit": "Quit"})");
    WriteTable("de", R"({"menu.play": "Spielen"})");
    const auto table = Localization::Load(dir, "de", {}, console);
    EXPECT_EQ(table->Get("menu.play"), "Spielen");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table->Get("menu.quit"), "Quit");
        EXPECT_EQ(table->Get("menu.nothing"), "menu.nothing");
    }
    EXPECT_EQ(Count(ConsoleChannel::Warning), 2);
    EXPECT_TRUE(table->Has("menu.quit"));
    EXPECT_FALSE(table->Has("menu.nothing"));
    const std::string& quit = table->Get("menu.quit");
    table->Get("menu.other");  // more entries do not move earlier answers
    EXPECT_EQ(quit, "Quit");
}

TEST_F(LocalizationTest, BrokenTablesAreReportedAndLoseNothingElse) {
    WriteTable("en", R"({"a": "A", "b": 7, "c": "C"})");
    WriteTable("fr", R"({"a": "Â", )");
    WriteTable("de", R"(["not", "an", "object"])");
    auto table = Localization::Load(dir, "fr", {}, console);
    EXPECT_EQ(table->Language(), "en");
    EXPECT_EQ(table->Get("a"), "A");
    EXPECT_EQ(table->Get("c"), "C");
    EXPECT_EQ(table->Get("b"), "b");  // not text: skipped
    EXPECT_FALSE(table->SetLanguage("de"));
    EXPECT_EQ(table->Language(), "en");
    EXPECT_EQ(Count(ConsoleChannel::Error), 2);

    fs::remove(dir / Localization::kDirectory / "en.json");
    console.ClearCaptured();
    table = Localization::Load(dir, std::nullopt, {}, console);
    EXPECT_EQ(Count(ConsoleChannel::Error), 1);
    EXPECT_EQ(table->Get("a"), "a");
}

TEST_F(LocalizationTest, LocalizedStringsFollowTheTablesLanguage) {
    const auto table = Localization::Load(PLAZORA_SOURCE_ASSETS, "de", {}, console);
    LocalizedString label(*table);
    label.SetKey("mainmenu.soundon");
    EXPECT_EQ(label.GetLocalizedString(), "Ton: an");
    label.SetKey("mainmenu.soundoff");
    EXPECT_EQ(label.GetLocalizedString(), "Ton: aus");
    ASSERT_TRUE(table->SetLanguage("en"));
    EXPECT_EQ(label.GetLocalizedString(), "Sound: off");
    ASSERT_TRUE(table->SetLanguage("fr"));
    EXPECT_EQ(label.GetLocalizedString(), "Son\u00a0: désactivé");
    EXPECT_EQ(table->GetFormatted("fps", {"60"}), "60 IPS");

    LocalizedString unbound;
    unbound.SetKey("mainmenu.quit");
    EXPECT_EQ(unbound.GetLocalizedString(), "mainmenu.quit");
    EXPECT_EQ(Count(ConsoleChannel::Warning), 0);
}

TEST_F(LocalizationTest, FormatFillsNumberedPlaceholders) {
    struct Case {
        std::string pattern;
        std::string expected;
    };
    for (const Case& c :
         {Case{"{0} FPS", "60 FPS"}, Case{"{1} / {0}", "b / 60"}, Case{"{2} stays", "{2} stays"},
          Case{"{x} {} {", "{x} {} {"}, Case{"{0}{0}", "6060"}}) {
        EXPECT_EQ(Localization::Format(c.pattern, {"60", "b"}), c.expected) << c.pattern;
    }
}

}  // namespace
}  // namespace pz
