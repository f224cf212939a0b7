#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Assets.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/PluralRule.h"

namespace pz {

class Catalogue;
class Console;

// The interface's strings in one language, from gettext catalogues in
// <assets>/Localization (or, for the source tree's assets, ../po beside
// them): the template (the one .pot file) holds the English texts, and
// <language>.po each translation. An entry's msgctxt is the key the code
// asks for. A key the language lacks, or whose translation is fuzzy or was
// made for an older English text, falls back to English, then to the key
// itself. A data asset, so the game can keep the one table in Assets under
// kAssetPath.
class Localization : public DataAsset {
  public:
    static constexpr const char* kFallbackLanguage = "en";
    static constexpr const char* kAssetPath = "Localization";
    static constexpr const char* kDirectory = "Localization";
    // The key of each catalogue's own name for its language ("Deutsch").
    static constexpr const char* kLanguageNameKey = "language.name";

    // The locale variables; LANGUAGE (a colon list of languages) comes first,
    // then LC_ALL, LC_MESSAGES and LANG, the first one set deciding.
    struct LocaleVariables {
        std::string lcAll;
        std::string lcMessages;
        std::string lang;
        std::string language;
        static LocaleVariables FromEnvironment();
    };
    // What the player chose, before the system's locale: the --lang value
    // and the saved setting (empty or "system": follow the system).
    struct Choice {
        std::optional<std::string> option;
        std::optional<std::string> setting;
    };
    struct LanguageInfo {
        std::string code;  // "de", "pt_BR", "sr@latin"
        std::string name;  // in that language itself
    };

    // The first of option, setting, LANGUAGE's entries and the locale that
    // has a catalogue decides, each tried as given, then without its region
    // and script (pt_BR, zh_TW, sr@latin, de_DE.UTF-8 -> de). A choice of the
    // player's without a catalogue warns and gives English.
    static std::unique_ptr<Localization> Load(const std::filesystem::path& assetsDir,
                                              const Choice& choice, const LocaleVariables& locale,
                                              Console& console);
    static std::unique_ptr<Localization> Load(const std::filesystem::path& assetsDir,
                                              const std::optional<std::string>& requested,
                                              Console& console);
    static std::unique_ptr<Localization> Load(const std::filesystem::path& assetsDir,
                                              const std::optional<std::string>& requested,
                                              const LocaleVariables& locale, Console& console);

    // The catalogue codes to try for a locale, best first:
    // "pt_BR.UTF-8" -> pt_BR, pt; "sr_RS@latin" -> sr_RS@latin, sr_RS,
    // sr@latin, sr; "C" and "POSIX" -> en; "" -> nothing.
    static std::vector<std::string> CandidatesOfLocale(std::string_view locale);
    // The base language of a locale: "de_DE.UTF-8" -> "de", "C" -> "en".
    static std::string LanguageOfLocale(std::string_view locale);
    // The first variable that is set decides; none set: English.
    static std::string SystemLanguage(const LocaleVariables& locale);
    // The languages with a catalogue, English included, sorted.
    static std::vector<std::string> AvailableLanguages(const std::filesystem::path& assetsDir);
    // Replaces "{0}", "{1}"... by the arguments; other braces stay.
    static std::string Format(std::string_view pattern,
                              std::initializer_list<std::string_view> args);

    const std::string& Language() const { return language_; }
    // The shipped languages with their own names, for a language choice.
    std::vector<LanguageInfo> Languages() const;
    // Valid until the language changes.
    const std::string& Get(std::string_view key) const;
    std::string GetFormatted(std::string_view key,
                             std::initializer_list<std::string_view> args) const {
        return Format(Get(key), args);
    }
    // The form of `key` for the count `n`, with {0} the grouped number and
    // {1}... the further arguments: "{0} joker" / "{0} jokers".
    std::string GetCounted(std::string_view key, std::int64_t n,
                           std::initializer_list<std::string_view> args = {}) const;
    // A whole number grouped as the language writes it (3,250 / 3.250).
    std::string FormatNumber(std::int64_t n) const { return numbers_.Format(n); }
    // In the current language or in English.
    bool Has(std::string_view key) const;
    // Loads another language's catalogue (a code as Languages() gives, or a
    // locale); false (and no change) when it has none.
    bool SetLanguage(std::string_view language);

    // English only; the language can change later.
    Localization(const std::filesystem::path& assetsDir, Console& console);
    ~Localization() override;
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

  private:
    struct Message {
        std::string singular;
        std::string plural;              // English only; empty unless counted
        std::vector<std::string> forms;  // translations, one per plural form
    };
    using Table = std::map<std::string, Message, std::less<>>;

    static std::filesystem::path CatalogueDirectory(const std::filesystem::path& assetsDir);
    static bool IsLanguageCode(std::string_view code);
    static std::string FormatList(std::string_view pattern,
                                  const std::vector<std::string_view>& args);
    std::optional<Catalogue> ReadCatalogue(const std::filesystem::path& file) const;
    bool LoadTranslation(const std::string& code);
    std::optional<std::string> Resolve(std::string_view wanted) const;
    void WarnOnce(std::string_view key, const std::string& message) const;

    std::filesystem::path directory_;
    Console* console_;  // outlives the table
    std::string language_ = kFallbackLanguage;
    Table english_;
    Table strings_;  // the translation; empty while English is the language
    PluralRule rule_;
    NumberFormat numbers_;
    // Keys already reported, and the keys that stand in for themselves.
    mutable std::set<std::string, std::less<>> warned_;
    mutable std::map<std::string, std::string, std::less<>> echoes_;
};

}  // namespace pz
