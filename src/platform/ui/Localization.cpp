#include "platform/ui/Localization.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/base/Console.h"

namespace pz {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

Localization::LocaleVariables Localization::LocaleVariables::FromEnvironment() {
    return {Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG")};
}

std::string Localization::LanguageOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    if (base == "C" || base == "POSIX") {
        return kFallbackLanguage;
    }
    return Lower(base.substr(0, base.find_first_of("_-")));
}

std::string Localization::SystemLanguage(const LocaleVariables& locale) {
    for (const std::string* value : {&locale.lcAll, &locale.lcMessages, &locale.lang}) {
        if (!value->empty()) {
            return LanguageOfLocale(*value);
        }
    }
    return kFallbackLanguage;
}

bool Localization::IsLanguageCode(std::string_view code) {
    return code.size() >= 2 && code.size() <= 3 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::vector<std::string> Localization::AvailableLanguages(const std::filesystem::path& assetsDir) {
    std::vector<std::string> languages;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(assetsDir / kDirectory, ec)) {
        const std::filesystem::path& file = entry.path();
        if (file.extension() == ".json" && IsLanguageCode(file.stem().string())) {
            languages.push_back(file.stem().string());
        }
    }
    std::sort(languages.begin(), languages.end());
    return languages;
}

std::string Localization::Format(std::string_view pattern,
                                 std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            const std::size_t close = pattern.find('}', i);
            const std::string_view inner = close == std::string_view::npos
                                               ? std::string_view()
                                               : pattern.substr(i + 1, close - i - 1);
            if (!inner.empty() && inner.size() <= 2 &&
                std::all_of(inner.begin(), inner.end(),
                            [](char c) { return c >= '0' && c <= '9'; })) {
                const std::size_t index = static_cast<std::size_t>(std::stoi(std::string(inner)));
                if (index < args.size()) {
                    out += *(args.begin() + index);
                    i = close;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

Localization::Localization(const std::filesystem::path& assetsDir, Console& console)
    : directory_(assetsDir / kDirectory), console_(&console) {
    if (std::optional<Table> english = ReadTable(kFallbackLanguage)) {
        strings_ = std::move(*english);
    } else {
        console.Error("no English string table at " + TableFile(kFallbackLanguage).string() +
                      "; texts show their keys");
    }
}

std::unique_ptr<Localization> Localization::Load(const std::filesystem::path& assetsDir,
                                                 const std::optional<std::string>& requested,
                                                 Console& console) {
    return Load(assetsDir, requested, LocaleVariables::FromEnvironment(), console);
}

std::unique_ptr<Localization> Localization::Load(const std::filesystem::path& assetsDir,
                                                 const std::optional<std::string>& requested,
                                                 const LocaleVariables& locale, Console& console) {
    auto table = std::make_unique<Localization>(assetsDir, console);
    const std::string wanted = requested ? LanguageOfLocale(*requested) : SystemLanguage(locale);
    if (!table->SetLanguage(wanted)) {
        const std::string message = "no string table for the language \"" +
                                    (requested ? *requested : wanted) + "\"; using English";
        if (requested) {
            console.Warning(message);
        } else {
            console.Info(message);
        }
    }
    return table;
}

std::filesystem::path Localization::TableFile(std::string_view language) const {
    return directory_ / (std::string(language) + ".json");
}

std::optional<Localization::Table> Localization::ReadTable(std::string_view language) const {
    if (!IsLanguageCode(language)) {
        return std::nullopt;
    }
    const std::filesystem::path file = TableFile(language);
    std::ifstream in(file);
    if (!in) {
        return std::nullopt;
    }
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        console_->Error("string table " + file.string() + " is malformed: " + e.what());
        return std::nullopt;
    }
    if (!json.is_object()) {
        console_->Error("string table " + file.string() + " is not an object of key -> text");
        return std::nullopt;
    }
    Table table;
    for (const auto& [key, value] : json.items()) {
        if (value.is_string()) {
            table.emplace(key, value.get<std::string>());
        } else {
            console_->Warning("string table " + file.string() + ": \"" + key + "\" is not text");
        }
    }
    return table;
}

bool Localization::SetLanguage(std::string_view language) {
    const std::string code = LanguageOfLocale(language);
    if (code == language_) {
        return true;
    }
    if (code == kFallbackLanguage) {
        strings_ = std::move(english_);
        english_.clear();
    } else {
        std::optional<Table> table = ReadTable(code);
        if (!table) {
            return false;
        }
        if (language_ == kFallbackLanguage) {
            english_ = std::move(strings_);
        }
        strings_ = std::move(*table);
    }
    language_ = code;
    warned_.clear();
    echoes_.clear();
    return true;
}

void Localization::WarnOnce(std::string_view key, const std::string& message) const {
    if (warned_.insert(std::string(key)).second) {
        console_->Warning(message);
    }
}

const std::string& Localization::Get(std::string_view key) const {
    if (auto it = strings_.find(key); it != strings_.end()) {
        return it->second;
    }
    if (auto it = english_.find(key); it != english_.end()) {
        WarnOnce(key, "string \"" + std::string(key) + "\" is missing in " + language_ +
                          "; using English");
        return it->second;
    }
    WarnOnce(key, "string \"" + std::string(key) + "\" is missing");
    return echoes_.try_emplace(std::string(key), std::string(key)).first->second;
}

bool Localization::Has(std::string_view key) const {
    return strings_.find(key) != strings_.end() || english_.find(key) != english_.end();
}

}  // namespace pz
