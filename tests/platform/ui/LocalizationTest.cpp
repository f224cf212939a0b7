/*
 * Loads string tables and checks which language is chosen, what a lookup returns and what is
 * reported on the console. Some tests read the shipped assets, while others write small gettext
 * catalogues into a scratch folder through WriteCatalogue, so that gaps and errors can be placed
 * exactly. Load takes the folder, the player's choice, the locale variables and a console, and the
 * tests then query the table it returns. The fixture's console captures its lines, and Count turns
 * them into numbers per channel, which is how silent fallbacks are told apart from reported ones.
 */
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
#include "support/TempFolder.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

// The console is built on the two streams, so they are declared before it. Captured lines add up
// over a whole test unless it clears them.
class LocalizationTest : public ::testing::Test {
  protected:
    std::ostringstream out;
    std::ostringstream err;
    Console console{out, err};
    fs::path dir;  // a scratch assets directory, for broken tables

    void SetUp() override { console.StartCapture(); }
    // The folder is empty in tests that read only the shipped assets, and then there is nothing to
    // remove.
    void TearDown() override {
        if (!dir.empty()) {
            fs::remove_all(dir);
        }
    }
    // A catalogue in a scratch assets folder: "en" writes the template.
    void WriteCatalogue(const std::string& language, const std::string& text) {
        // The first call makes the folder and later calls add to it. A failed assertion here
        // leaves only this helper, not the test that called it.
        if (dir.empty()) {
            dir = test::MakeTempFolder("strings");
            ASSERT_FALSE(dir.empty());
            fs::create_directories(dir / Localization::kDirectory);
        }
        // English has no .po file of its own: its texts are the msgid lines of the template.
        const std::string file = language == "en" ? "game.pot" : language + ".po";
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement and can be loaded right after. Writing a language twice replaces its file.
        std::ofstream(dir / Localization::kDirectory / file) << text;
    }
    int Count(ConsoleChannel channel) const {
        int n = 0;
        for (const auto& line : console.Captured()) {
            n += line.channel == channel ? 1 : 0;
        }
        return n;
    }
};

TEST_F(LocalizationTest, EveryShippedLanguageTranslatesEveryKeyOfTheTemplate) {
    const fs::path assets = PLAZORA_SOURCE_ASSETS;
    const std::vector<std::string> languages = Localization::AvailableLanguages(assets);
    // The template is listed as "en" among the translations, and the list is in alphabetical
    // order.
    ASSERT_EQ(languages, (std::vector<std::string>{"de", "en", "fr"}));
    const auto english = Localization::Load(assets, "en", {}, console);
    for (const std::string& language : languages) {
        const auto table = Localization::Load(assets, language, {}, console);
        ASSERT_EQ(table->Language(), language);
        for (const char* key :
             {"mainmenu.soundon", "mainmenu.soundoff", "gameover.title", "fps", "tutorial.page5",
              "building.0", "building.7", "mainmenu.record.games", "mainmenu.record.value"}) {
            // Has is also true for a key that only English knows, so it does not prove a
            // translation; the comparison with the English text below does.
            EXPECT_TRUE(table->Has(key)) << language << " " << key;
            EXPECT_FALSE(table->Get(key).empty()) << language << " " << key;
            // "fps" is left out because its translation may rightly read the same as the English.
            if (language != "en" && std::string(key) != "fps") {
                EXPECT_NE(table->Get(key), english->Get(key)) << language << " " << key;
            }
        }
    }
    // Nothing fell back to English or to a key, and nothing was stale.
    EXPECT_EQ(Count(ConsoleChannel::Warning), 0);
    EXPECT_EQ(Count(ConsoleChannel::Info), 0);
    EXPECT_EQ(Count(ConsoleChannel::Error), 0);
}

TEST_F(LocalizationTest, TheLanguageComesFromTheOptionOrTheFirstLocaleVariableSet) {
    struct Case {
        std::optional<std::string> option;
        // Written in the order LC_ALL, LC_MESSAGES, LANG, LANGUAGE; an empty string stands for a
        // variable that is not set.
        Localization::LocaleVariables locale;
        std::string expected;
    };
    // The encoding and the modifier are cut from a locale before the lookup, so "de_DE@euro" ends
    // at "de". The option is matched without regard to case, as "DE" shows. "../en" is refused
    // like any unknown name rather than followed as a path.
    const std::vector<Case> cases = {
        {std::nullopt, {"fr_FR.UTF-8", "", "de_DE.UTF-8", ""}, "fr"},  // LC_ALL beats LANG
        {std::nullopt, {"", "de_AT", "fr_FR.UTF-8", ""}, "de"},        // so does LC_MESSAGES
        {std::nullopt, {"", "", "de_DE.UTF-8", ""}, "de"},
        {std::nullopt, {"", "", "fr_CA.UTF-8", ""}, "fr"},
        {std::nullopt, {"", "", "de_DE@euro", ""}, "de"},
        {std::nullopt, {"C", "", "de_DE.UTF-8", ""}, "en"},  // C means untranslated
        {std::nullopt, {"", "", "POSIX", ""}, "en"},
        {std::nullopt, {"C.UTF-8", "", "fr_FR.UTF-8", ""}, "en"},
        {std::nullopt, {"", "", "ja_JP.UTF-8", ""}, "en"},  // no table
        {std::nullopt, {"", "", "", ""}, "en"},
        {"fr", {"", "", "de_DE.UTF-8", ""}, "fr"},  // the option beats the locale
        {"DE", {"fr_FR", "", "", ""}, "de"},
        {"xx", {"", "", "de_DE.UTF-8", ""}, "en"},
        {"../en", {"", "", "", ""}, "en"},
    };
    for (const Case& c : cases) {
        const auto table = Localization::Load(PLAZORA_SOURCE_ASSETS, c.option, c.locale, console);
        EXPECT_EQ(table->Language(), c.expected)
            << c.option.value_or("-") << " " << c.locale.lcAll << "/" << c.locale.lcMessages << "/"
            << c.locale.lang;
    }
    EXPECT_EQ(Count(ConsoleChannel::Error), 0);
    // The two are "xx" and "../en". The ja_JP locale has no table either, but it falls back to
    // English quietly, since the player did not ask for it by name.
    EXPECT_EQ(Count(ConsoleChannel::Warning), 2);  // only the options without a table warn
}

// Regions and scripts: a catalogue of its own when there is one, else the
// language's; LANGUAGE's list before the locale; the player's choices first.
TEST_F(LocalizationTest, RegionsScriptsAndLanguageListsFallBackToTheLanguageThenEnglish) {
    const std::string english = "msgctxt \"k\"\nmsgid \"English\"\nmsgstr \"\"\n";
    WriteCatalogue("en", english);
    // Each catalogue translates the one key to its own code, so the text that comes back tells
    // which file was really read, apart from what Language() claims.
    for (const char* code : {"pt", "pt_BR", "sr", "sr@latin", "zh_TW", "de"}) {
        WriteCatalogue(code,
                       "msgctxt \"k\"\nmsgid \"English\"\nmsgstr \"" + std::string(code) + "\"\n");
    }
    struct Case {
        Localization::Choice choice;
        Localization::LocaleVariables locale;
        std::string expected;
    };
    using L = Localization::LocaleVariables;
    // The lookup goes from the exact name to the plain language. "pt_PT" has no file and ends at
    // "pt", while "zh_CN" finds neither itself nor "zh" and goes to English: "zh_TW" is not taken
    // in its place. In a LANGUAGE list such as "ja:pt_BR:de", entries without a catalogue are
    // skipped until one fits. A setting of "system" or an empty one leaves the choice to the
    // locale.
    const std::vector<Case> cases = {
        {{}, L{"", "", "pt_BR.UTF-8", ""}, "pt_BR"},
        {{}, L{"", "", "pt_PT.UTF-8", ""}, "pt"},  // no catalogue of its own
        {{}, L{"", "", "sr_RS.UTF-8@latin", ""}, "sr@latin"},
        {{}, L{"", "", "sr_RS.UTF-8", ""}, "sr"},
        {{}, L{"", "", "zh_TW.UTF-8", ""}, "zh_TW"},
        {{}, L{"", "", "zh_CN.UTF-8", ""}, "en"},  // no zh of any kind
        {{}, L{"", "", "de-AT", ""}, "de"},
        {{}, L{"", "", "en_US.UTF-8", "de"}, "de"},              // LANGUAGE beats LANG
        {{}, L{"fr_FR.UTF-8", "", "", "ja:pt_BR:de"}, "pt_BR"},  // its first with a catalogue
        {{}, L{"", "", "de_DE.UTF-8", "ja:ko"}, "de"},           // none: the locale decides
        {{}, L{"", "", "de_DE.UTF-8", "::"}, "de"},
        {{std::nullopt, "sr@latin"}, L{"", "", "de_DE.UTF-8", "pt"}, "sr@latin"},  // the setting
        {{std::nullopt, "system"}, L{"", "", "de_DE.UTF-8", ""}, "de"},
        {{std::nullopt, ""}, L{"", "", "pt_BR", ""}, "pt_BR"},
        {{"zh_TW", "de"}, L{"", "", "pt_BR", ""}, "zh_TW"},  // --lang beats the setting
        {{"en", "de"}, L{"", "", "pt_BR", ""}, "en"},
    };
    for (const Case& c : cases) {
        const auto table = Localization::Load(dir, c.choice, c.locale, console);
        EXPECT_EQ(table->Language(), c.expected)
            << c.choice.option.value_or("-") << " " << c.choice.setting.value_or("-") << " "
            << c.locale.language << "/" << c.locale.lcAll << "/" << c.locale.lang;
        // English is the one case whose text is not its code.
        EXPECT_EQ(table->Get("k"), c.expected == "en" ? "English" : c.expected);
    }
    EXPECT_EQ(Count(ConsoleChannel::Error), 0);
    // Locales and list entries without a catalogue are not worth a warning; the options and
    // settings used here all have one.
    EXPECT_EQ(Count(ConsoleChannel::Warning), 0);
}

TEST_F(LocalizationTest, MissingKeysFallBackToEnglishThenToTheKeyWithOneWarningEach) {
    WriteCatalogue("en", R"(
msgctxt "menu.play"
msgid "Play"
msgstr ""

msgctxt "menu.quit"
msgid "Quit"
msgstr ""
)");
    WriteCatalogue("de", R"(
msgctxt "menu.play"
msgid "Play"
msgstr "Spielen"
)");
    const auto table = Localization::Load(dir, "de", {}, console);
    EXPECT_EQ(table->Get("menu.play"), "Spielen");
    // Three rounds of the same lookups, so that repeated warnings would be counted.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table->Get("menu.quit"), "Quit");
        EXPECT_EQ(table->Get("menu.nothing"), "menu.nothing");
    }
    // One for "menu.quit", which German lacks, and one for "menu.nothing", which no catalogue has.
    // Six lookups gave two warnings.
    EXPECT_EQ(Count(ConsoleChannel::Warning), 2);
    EXPECT_TRUE(table->Has("menu.quit"));
    EXPECT_FALSE(table->Has("menu.nothing"));
    // Get returns a reference into the table, and callers may hold it across other lookups. An
    // unknown key in between must not invalidate it, even if the table stores something for that
    // key.
    const std::string& quit = table->Get("menu.quit");
    table->Get("menu.other");  // more entries do not move earlier answers
    EXPECT_EQ(quit, "Quit");
}

TEST_F(LocalizationTest, BrokenCataloguesAreReportedAndLoseNothingElse) {
    // The msgid of "b" has no closing quote. The entries before and after it must still load, so
    // reading has to pick up again at the next entry.
    WriteCatalogue("en", R"(
msgctxt "a"
msgid "A"
msgstr ""

msgctxt "b"
msgid "B
msgstr ""

msgctxt "c"
msgid "C"
msgstr ""
)");
    // "\q" is not a known escape, which spoils only the translation of "a". The English text for
    // that key is intact and is shown instead.
    WriteCatalogue("fr", R"(
msgctxt "a"
msgid "A"
msgstr "\q"

msgctxt "c"
msgid "C"
msgstr "Ç"
)");
    auto table = Localization::Load(dir, "fr", {}, console);
    EXPECT_EQ(table->Language(), "fr");
    EXPECT_EQ(table->Get("a"), "A");  // its translation could not be read
    EXPECT_EQ(table->Get("c"), "Ç");
    EXPECT_EQ(table->Get("b"), "b");  // its English could not be read
    // A language without a catalogue is refused and the current one stays loaded. The error count
    // below shows that this adds no error.
    EXPECT_FALSE(table->SetLanguage("de"));
    EXPECT_EQ(table->Language(), "fr");
    // One for each damaged file: the open quote in the template and the bad escape in the French
    // one.
    EXPECT_EQ(Count(ConsoleChannel::Error), 2);

    fs::remove(dir / Localization::kDirectory / "game.pot");
    // Cleared so that the next count covers only the load without a template.
    console.ClearCaptured();
    table = Localization::Load(dir, std::nullopt, {}, console);
    EXPECT_EQ(Count(ConsoleChannel::Error), 1);
    // Without a template there is no English to fall back to, yet a usable table still comes back
    // and answers with the key itself.
    EXPECT_EQ(table->Get("a"), "a");
}

TEST_F(LocalizationTest, LocalizedStringsFollowTheTablesLanguage) {
    const auto table = Localization::Load(PLAZORA_SOURCE_ASSETS, "de", {}, console);
    LocalizedString label(*table);
    label.SetKey("mainmenu.soundon");
    EXPECT_EQ(label.GetLocalizedString(), "Ton: an");
    label.SetKey("mainmenu.soundoff");
    EXPECT_EQ(label.GetLocalizedString(), "Ton: aus");
    // The label is not touched when the language changes. It keeps only its key, and the next read
    // gives the new language's text.
    ASSERT_TRUE(table->SetLanguage("en"));
    EXPECT_EQ(label.GetLocalizedString(), "Sound: off");
    ASSERT_TRUE(table->SetLanguage("fr"));
    EXPECT_EQ(label.GetLocalizedString(), "Son\u00a0: désactivé");
    EXPECT_EQ(table->GetFormatted("fps", {"60"}), "60 IPS");

    // Without a table the key itself is the text, and there is no lookup that could warn.
    LocalizedString unbound;
    unbound.SetKey("mainmenu.quit");
    EXPECT_EQ(unbound.GetLocalizedString(), "mainmenu.quit");
    EXPECT_EQ(Count(ConsoleChannel::Warning), 0);
}

TEST_F(LocalizationTest, FuzzyAndOutdatedTranslationsShowEnglishAndAreCounted) {
    // The template holds the current English texts. A translation repeats the msgid it was made
    // from, and comparing the two is what reveals an outdated one.
    WriteCatalogue("en", R"(
msgctxt "kept"
msgid "Play"
msgstr ""

msgctxt "fuzzy"
msgid "Quit"
msgstr ""

msgctxt "changed"
msgid "Sound: on"
msgstr ""

msgctxt "counted"
msgid "{0} joker"
msgid_plural "{0} jokers"
msgstr[0] ""
msgstr[1] ""

msgctxt "short"
msgid "{0} card"
msgid_plural "{0} cards"
msgstr[0] ""
msgstr[1] ""
)");
    // The entry with the empty msgid is the catalogue's header, which carries the plural rule.
    // "fuzzy" is marked by its flag, "changed" was made from "Sound" instead of "Sound: on", and
    // "short" lacks its second plural form.
    WriteCatalogue("fr", R"(
msgid ""
msgstr "Plural-Forms: nplurals=2; plural=(n > 1);\n"

msgctxt "kept"
msgid "Play"
msgstr "Jouer"

#, fuzzy
msgctxt "fuzzy"
msgid "Quit"
msgstr "Quitter ?"

msgctxt "changed"
msgid "Sound"
msgstr "Son"

msgctxt "counted"
msgid "{0} joker"
msgid_plural "{0} jokers"
msgstr[0] "{0} joker"
msgstr[1] "{0} jokers"

msgctxt "short"
msgid "{0} card"
msgid_plural "{0} cards"
msgstr[0] "{0} carte"
)");
    const auto table = Localization::Load(dir, "fr", {}, console);
    EXPECT_EQ(table->Get("kept"), "Jouer");
    EXPECT_EQ(table->Get("fuzzy"), "Quit");
    EXPECT_EQ(table->Get("changed"), "Sound: on");
    EXPECT_EQ(table->GetCounted("counted", 0), "0 joker");  // French's own rule
    // 1200 > 1 picks form 1, and the number is put in with French grouping.
    EXPECT_EQ(table->GetCounted("counted", 1200), "1\u202f200 jokers");
    // The English text comes with the English plural rule: 0 takes "cards", where the French rule
    // would have chosen the singular.
    EXPECT_EQ(table->GetCounted("short", 0), "0 cards");  // a form missing: English
    EXPECT_EQ(table->GetCounted("short", 1), "1 card");
    // Asserted before the loop, which would pass without checking any text if there were no such
    // line. Both stale entries share one line, and "short" is not among them.
    ASSERT_EQ(Count(ConsoleChannel::Info), 1);
    for (const auto& line : console.Captured()) {
        if (line.channel == ConsoleChannel::Info) {
            EXPECT_NE(line.text.find("2 translations are fuzzy or out of date"), std::string::npos)
                << line.text;
        }
    }
}

TEST_F(LocalizationTest, FormatFillsNumberedPlaceholders) {
    struct Case {
        std::string pattern;
        std::string expected;
    };
    // The arguments are "60" and "b". Placeholders may be repeated or come in any order, while a
    // number without an argument and braces without a number are kept as they are.
    for (const Case& c :
         {Case{"{0} FPS", "60 FPS"}, Case{"{1} / {0}", "b / 60"}, Case{"{2} stays", "{2} stays"},
          Case{"{x} {} {", "{x} {} {"}, Case{"{0}{0}", "6060"}}) {
        EXPECT_EQ(Localization::Format(c.pattern, {"60", "b"}), c.expected) << c.pattern;
    }
}

}  // namespace
}  // namespace pz
