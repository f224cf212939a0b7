#pragma once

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

namespace pz {

class Console;

// The interface's strings in one language: flat JSON objects of key -> UTF-8
// text in <assets>/Localization/<language>.json. A key the language lacks
// falls back to English, then to the key itself, with one WARNING per key.
// A data asset, so the game can keep the one table in Assets under kAssetPath.
class Localization : public DataAsset {
  public:
    static constexpr const char* kFallbackLanguage = "en";
    static constexpr const char* kAssetPath = "Localization";
    static constexpr const char* kDirectory = "Localization";

    // The locale variables in the order they take precedence.
    struct LocaleVariables {
        std::string lcAll;
        std::string lcMessages;
        std::string lang;
        static LocaleVariables FromEnvironment();
    };

    // `requested` is the --lang value ("de", "fr_CA", ...); without it the
    // system locale decides. Languages without a table fall back to English
    // (a WARNING when asked for explicitly).
    static std::unique_ptr<Localization> Load(const std::filesystem::path& assetsDir,
                                              const std::optional<std::string>& requested,
                                              Console& console);
    static std::unique_ptr<Localization> Load(const std::filesystem::path& assetsDir,
                                              const std::optional<std::string>& requested,
                                              const LocaleVariables& locale, Console& console);

    // "de_DE.UTF-8" -> "de", "C" and "POSIX" -> "en", "" -> "".
    static std::string LanguageOfLocale(std::string_view locale);
    // The first variable that is set decides; none set: English.
    static std::string SystemLanguage(const LocaleVariables& locale);
    // The languages with a table, sorted.
    static std::vector<std::string> AvailableLanguages(const std::filesystem::path& assetsDir);
    // Replaces "{0}", "{1}"... by the arguments; other braces stay.
    static std::string Format(std::string_view pattern,
                              std::initializer_list<std::string_view> args);

    const std::string& Language() const { return language_; }
    // Valid until the language changes.
    const std::string& Get(std::string_view key) const;
    std::string GetFormatted(std::string_view key,
                             std::initializer_list<std::string_view> args) const {
        return Format(Get(key), args);
    }
    // In the current language or in English.
    bool Has(std::string_view key) const;
    // Loads another language's table; false (and no change) when it has none.
    bool SetLanguage(std::string_view language);

    // English only; the language can change later.
    Localization(const std::filesystem::path& assetsDir, Console& console);
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

  private:
    using Table = std::map<std::string, std::string, std::less<>>;

    std::filesystem::path TableFile(std::string_view language) const;
    std::optional<Table> ReadTable(std::string_view language) const;
    static bool IsLanguageCode(std::string_view code);
    void WarnOnce(std::string_view key, const std::string& message) const;

    std::filesystem::path directory_;
    Console* console_;  // outlives the table
    std::string language_ = kFallbackLanguage;
    Table strings_;
    Table english_;  // empty while English is the language
    // Keys already reported, and the keys that stand in for themselves.
    mutable std::set<std::string, std::less<>> warned_;
    mutable Table echoes_;
};

}  // namespace pz
