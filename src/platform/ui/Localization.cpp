/*
 * Picks the interface language and answers text lookups from two tables: english_, filled by the
 * constructor from the .pot template, and strings_, the translation of the current language. Load
 * builds the object, works out the wanted language from the player's choices or the locale
 * variables and hands it to SetLanguage, which replaces the translation, plural rule and number
 * format together. Get and GetCounted look in strings_, next in english_, and last fall back to
 * the key, warning once per key. english_ must be filled before a translation loads, since each
 * translated entry is checked against it.
 */
#include "platform/ui/Localization.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/base/Console.h"
#include "platform/ui/Catalogue.h"

namespace pz {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool IsFollowSystem(const std::optional<std::string>& choice) {
    return !choice || choice->empty() || *choice == "system";
}

}  // namespace

// The order must match the struct's fields; all are strings, so a swap would still compile.
Localization::LocaleVariables Localization::LocaleVariables::FromEnvironment() {
    return {Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG"), Variable("LANGUAGE")};
}

std::vector<std::string> Localization::CandidatesOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]; '-' is taken for '_' too.
    const std::size_t at = locale.find('@');
    const std::string modifier = at == std::string_view::npos ? "" : Lower(locale.substr(at + 1));
    // npos is the largest size_t, so min cuts at whichever mark comes first and keeps the whole
    // text if there is none: "sr_RS@latin" has no '.' and its '@' at 5, which leaves "sr_RS".
    const std::string_view base = locale.substr(0, std::min(locale.find('.'), at));
    if (base == "C" || base == "POSIX") {
        return {kFallbackLanguage};
    }
    const std::size_t split = base.find_first_of("_-");
    const std::string language = Lower(base.substr(0, split));
    if (language.empty()) {
        return {};
    }
    const std::string territory =
        split == std::string_view::npos ? "" : Upper(base.substr(split + 1));
    std::vector<std::string> candidates;
    // Some forms coincide when a part is absent: for "de", withTerritory is the language itself
    // and must not be listed twice.
    const auto add = [&candidates](std::string code) {
        if (std::find(candidates.begin(), candidates.end(), code) == candidates.end()) {
            candidates.push_back(std::move(code));
        }
    };
    const std::string withTerritory = territory.empty() ? language : language + "_" + territory;
    if (!modifier.empty()) {
        add(withTerritory + "@" + modifier);
    }
    add(withTerritory);
    if (!modifier.empty()) {
        add(language + "@" + modifier);
    }
    add(language);
    return candidates;
}

std::string Localization::LanguageOfLocale(std::string_view locale) {
    const std::vector<std::string> candidates = CandidatesOfLocale(locale);
    return candidates.empty() ? std::string() : candidates.back();
}

std::string Localization::SystemLanguage(const LocaleVariables& locale) {
    for (const std::string* value : {&locale.lcAll, &locale.lcMessages, &locale.lang}) {
        if (!value->empty()) {
            return LanguageOfLocale(*value);
        }
    }
    return kFallbackLanguage;
}

// Resolve asks this before it puts a translation's code into a file name, and the directory
// listings use it to pass over .po files not named after a language. Letters and digits aside,
// only one '_' and one '@' fit.
bool Localization::IsLanguageCode(std::string_view code) {
    // ll or lll, then _RR (letters or a UN M.49 number), then @script.
    std::size_t i = 0;
    // Steps i over at most max matching characters and tells whether at least min were there.
    // Surplus characters stay unread and fail the last test: "engl" stops at i = 3, and 3 is not
    // the size 4.
    const auto run = [&](auto is, std::size_t min, std::size_t max) {
        std::size_t n = 0;
        while (i < code.size() && n < max && is(static_cast<unsigned char>(code[i]))) {
            ++i;
            ++n;
        }
        return n >= min;
    };
    if (!run([](unsigned char c) { return c >= 'a' && c <= 'z'; }, 2, 3)) {
        return false;
    }
    if (i < code.size() && code[i] == '_') {
        ++i;
        if (!run([](unsigned char c) { return std::isupper(c) || std::isdigit(c); }, 2, 3)) {
            return false;
        }
    }
    if (i < code.size() && code[i] == '@') {
        ++i;
        if (!run([](unsigned char c) { return std::islower(c) || std::isdigit(c); }, 1, 16)) {
            return false;
        }
    }
    return i == code.size();
}

std::filesystem::path Localization::CatalogueDirectory(const std::filesystem::path& assetsDir) {
    // Installed, the catalogues sit among the assets; in the source tree
    // they stay in po/, where translators find them, beside the assets.
    const std::filesystem::path installed = assetsDir / kDirectory;
    const std::filesystem::path source = assetsDir.parent_path() / "po";
    for (const std::filesystem::path& dir : {installed, source}) {
        // With an error code, a missing directory gives an empty range instead of an exception, so
        // the search moves on to the next one.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (entry.path().extension() == ".pot") {
                return dir;
            }
        }
    }
    return installed;  // named in the error that no template was found
}

std::vector<std::string> Localization::AvailableLanguages(const std::filesystem::path& assetsDir) {
    std::vector<std::string> languages = {kFallbackLanguage};
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(CatalogueDirectory(assetsDir), ec)) {
        const std::filesystem::path& file = entry.path();
        // English is in the list from the start, so an en.po must not add it again.
        if (file.extension() == ".po" && IsLanguageCode(file.stem().string()) &&
            file.stem() != kFallbackLanguage) {
            languages.push_back(file.stem().string());
        }
    }
    std::sort(languages.begin(), languages.end());
    return languages;
}

std::string Localization::Format(std::string_view pattern,
                                 std::initializer_list<std::string_view> args) {
    return FormatList(pattern, std::vector<std::string_view>(args));
}

// Only the pattern is scanned, not the inserted arguments, so braces inside an argument come out
// as they are: "{0} of {1}" with "3" and "{0}" gives "3 of {0}". A placeholder without a matching
// argument also stays as written.
std::string Localization::FormatList(std::string_view pattern,
                                     const std::vector<std::string_view>& args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            const std::size_t close = pattern.find('}', i);
            const std::string_view inner = close == std::string_view::npos
                                               ? std::string_view()
                                               : pattern.substr(i + 1, close - i - 1);
            // Two digits at most keep the index under 100, so std::stoi cannot overflow.
            if (!inner.empty() && inner.size() <= 2 &&
                std::all_of(inner.begin(), inner.end(),
                            [](char c) { return c >= '0' && c <= '9'; })) {
                const std::size_t index = static_cast<std::size_t>(std::stoi(std::string(inner)));
                if (index < args.size()) {
                    out += args[index];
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
    : directory_(CatalogueDirectory(assetsDir)), console_(&console) {
    std::vector<std::filesystem::path> templates;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(directory_, ec)) {
        if (entry.path().extension() == ".pot") {
            templates.push_back(entry.path());
        }
    }
    // Directory order is unspecified, so sorting makes the pick the same on each run if there are
    // several templates.
    std::sort(templates.begin(), templates.end());
    std::optional<Catalogue> english;
    if (!templates.empty()) {
        english = ReadCatalogue(templates.front());
    }
    if (!english) {
        console.Error("no English catalogue (a .pot file) in " + directory_.string() +
                      "; texts show their keys");
        return;
    }
    for (const auto& [key, entry] : english->Entries()) {
        english_.emplace(key, Message{entry.msgid, entry.msgidPlural, {}});
    }
}

Localization::~Localization() = default;

std::unique_ptr<Localization> Localization::Load(const std::filesystem::path& assetsDir,
                                                 const std::optional<std::string>& requested,
                                                 Console& console) {
    return Load(assetsDir, Choice{requested, std::nullopt}, LocaleVariables::FromEnvironment(),
                console);
}

std::unique_ptr<Localization> Localization::Load(const std::filesystem::path& assetsDir,
                                                 const std::optional<std::string>& requested,
                                                 const LocaleVariables& locale, Console& console) {
    return Load(assetsDir, Choice{requested, std::nullopt}, locale, console);
}

// The player's choices come first, and the first that is not "follow the system" settles it: an
// option without a catalogue leads to English, not on to the setting or the locale. Only if both
// follow the system are the variables used. The table starts in English, so the paths that set no
// language return it as it is.
std::unique_ptr<Localization> Localization::Load(const std::filesystem::path& assetsDir,
                                                 const Choice& choice,
                                                 const LocaleVariables& locale, Console& console) {
    auto table = std::make_unique<Localization>(assetsDir, console);
    for (const std::optional<std::string>* chosen : {&choice.option, &choice.setting}) {
        if (IsFollowSystem(*chosen)) {
            continue;
        }
        if (const std::optional<std::string> code = table->Resolve(**chosen)) {
            table->SetLanguage(*code);
        } else {
            console.Warning("no catalogue for the language \"" + **chosen + "\"; using English");
        }
        return table;
    }
    // LANGUAGE's list, then the one locale variable that decides.
    std::vector<std::string> wanted;
    std::stringstream list(locale.language);
    for (std::string item; std::getline(list, item, ':');) {
        if (!item.empty()) {
            wanted.push_back(item);
        }
    }
    for (const std::string* value : {&locale.lcAll, &locale.lcMessages, &locale.lang}) {
        if (!value->empty()) {
            wanted.push_back(*value);
            // Only the first non-empty variable counts: with LC_ALL empty, LC_MESSAGES "de_DE" and
            // LANG "fr_FR", LANG is not tried even if there is no German catalogue.
            break;
        }
    }
    for (const std::string& item : wanted) {
        // English always resolves, so an English entry ends the search: a LANGUAGE of "en:de"
        // gives English even with a de.po at hand.
        if (const std::optional<std::string> code = table->Resolve(item)) {
            table->SetLanguage(*code);
            return table;
        }
    }
    if (!wanted.empty()) {
        console.Info("no catalogue for the system's language \"" + wanted.front() +
                     "\"; using English");
    }
    return table;
}

std::optional<std::string> Localization::Resolve(std::string_view wanted) const {
    std::error_code ec;
    for (const std::string& code : CandidatesOfLocale(wanted)) {
        // English needs no .po file, as its texts come from the template. For "pt_PT.UTF-8" with
        // only pt.po present, pt_PT fails the file test and pt is returned.
        if (code == kFallbackLanguage ||
            (IsLanguageCode(code) &&
             std::filesystem::is_regular_file(directory_ / (code + ".po"), ec))) {
            return code;
        }
    }
    return std::nullopt;
}

// Null means only that the file could not be opened. Entries that fail to parse are reported on
// the console, and the rest is still returned.
std::optional<Catalogue> Localization::ReadCatalogue(const std::filesystem::path& file) const {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> problems;
    Catalogue catalogue = Catalogue::Parse(text.str(), problems);
    for (const std::string& problem : problems) {
        console_->Error("catalogue " + file.string() + ", " + problem);
    }
    return catalogue;
}

// Rule and table are built in locals and moved into the members at the end, so a false return
// leaves the old language whole. Entries that are not kept need no mark: their keys are simply
// absent from strings_, and lookups go on to english_.
bool Localization::LoadTranslation(const std::string& code) {
    const std::filesystem::path file = directory_ / (code + ".po");
    std::optional<Catalogue> catalogue = ReadCatalogue(file);
    if (!catalogue) {
        return false;
    }
    // Stays the default rule, English's, if the header has no Plural-Forms or an unreadable one.
    PluralRule rule;
    if (!catalogue->PluralForms().empty()) {
        std::string why;
        if (std::optional<PluralRule> parsed = PluralRule::Parse(catalogue->PluralForms(), &why)) {
            rule = std::move(*parsed);
        } else {
            console_->Error("catalogue " + file.string() + ": its Plural-Forms cannot be read (" +
                            why + "); counted texts use English's rule");
        }
    }
    Table table;
    int stale = 0;
    for (const auto& [key, entry] : catalogue->Entries()) {
        const auto english = english_.find(key);
        if (english == english_.end()) {
            continue;  // a key the game no longer has
        }
        // A text counted in English needs a string for each form of the rule, others need one:
        // with a three-form rule, an entry with msgstr[0] and msgstr[1] alone counts as
        // untranslated.
        const std::size_t forms =
            english->second.plural.empty() ? 1 : static_cast<std::size_t>(rule.FormCount());
        const bool complete = entry.translations.size() >= forms &&
                              std::none_of(entry.translations.begin(), entry.translations.end(),
                                           [](const std::string& text) { return text.empty(); });
        if (!complete) {
            continue;  // untranslated
        }
        // A translation made for another English text is out of date even
        // before msgmerge marks it fuzzy.
        if (entry.fuzzy || entry.msgid != english->second.singular ||
            entry.msgidPlural != english->second.plural) {
            ++stale;
            continue;
        }
        // Parse keeps no entry without a msgstr, so front() exists. The first form doubles as the
        // text Get returns.
        table.emplace(key, Message{entry.translations.front(), {}, entry.translations});
    }
    if (stale > 0) {
        console_->Info(file.filename().string() + ": " + std::to_string(stale) +
                       " translations are fuzzy or out of date; those texts show in English");
    }
    strings_ = std::move(table);
    rule_ = std::move(rule);
    return true;
}

bool Localization::SetLanguage(std::string_view language) {
    const std::optional<std::string> code = Resolve(language);
    if (!code) {
        return false;
    }
    // Asking for the current language again keeps the tables, so references from Get stay valid.
    if (*code == language_) {
        return true;
    }
    if (*code == kFallbackLanguage) {
        strings_.clear();
        rule_ = PluralRule();
    } else if (!LoadTranslation(*code)) {
        return false;
    }
    language_ = *code;
    numbers_ = NumberFormat(language_);
    // Gaps in the new language are to be reported afresh. Clearing echoes_ ends the references Get
    // gave out for unknown keys.
    warned_.clear();
    echoes_.clear();
    return true;
}

std::vector<Localization::LanguageInfo> Localization::Languages() const {
    std::vector<LanguageInfo> languages;
    std::error_code ec;
    std::vector<std::string> codes = {kFallbackLanguage};
    for (const auto& entry : std::filesystem::directory_iterator(directory_, ec)) {
        const std::filesystem::path& file = entry.path();
        if (file.extension() == ".po" && IsLanguageCode(file.stem().string())) {
            codes.push_back(file.stem().string());
        }
    }
    std::sort(codes.begin(), codes.end());
    for (const std::string& code : codes) {
        std::string name = code;
        if (code == kFallbackLanguage) {
            if (const auto it = english_.find(kLanguageNameKey); it != english_.end()) {
                name = it->second.singular;
            }
        } else if (code == language_) {
            // Already loaded, so its file is not read again; without a translated name Get falls
            // back to the English one.
            name = Get(kLanguageNameKey);
        } else {
            std::ifstream in(directory_ / (code + ".po"), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            std::vector<std::string> problems;  // reported when the language is chosen
            const Catalogue catalogue = Catalogue::Parse(text.str(), problems);
            if (const Catalogue::Entry* entry = catalogue.Find(kLanguageNameKey);
                entry != nullptr && !entry->translations.empty() &&
                !entry->translations.front().empty()) {
                name = entry->translations.front();
            }
        }
        languages.push_back({code, name});
    }
    return languages;
}

// insert tells whether the key was new, so a text looked up again and again warns once. Const
// lookups write to warned_ and echoes_ this way, so calls from several threads at once would need
// a lock.
void Localization::WarnOnce(std::string_view key, const std::string& message) const {
    if (warned_.insert(std::string(key)).second) {
        console_->Warning(message);
    }
}

const std::string& Localization::Get(std::string_view key) const {
    if (auto it = strings_.find(key); it != strings_.end()) {
        return it->second.singular;
    }
    if (auto it = english_.find(key); it != english_.end()) {
        if (language_ != kFallbackLanguage) {
            WarnOnce(key, "string \"" + std::string(key) + "\" is not translated to " + language_ +
                              "; using English");
        }
        return it->second.singular;
    }
    WarnOnce(key, "string \"" + std::string(key) + "\" is missing");
    // The caller gets a reference, and the view may point at memory that goes away, so a copy kept
    // in echoes_ backs it. A repeated key finds the earlier copy.
    return echoes_.try_emplace(std::string(key), std::string(key)).first->second;
}

// Picks the pattern by the magnitude of n, then fills it with the signed, grouped n as {0}, which
// is why args start at {1}. In English n = 3250 with "{0} jokers" gives "3,250 jokers", and n = -1
// takes the singular.
std::string Localization::GetCounted(std::string_view key, std::int64_t n,
                                     std::initializer_list<std::string_view> args) const {
    // The rules count magnitudes; through unsigned, so every value has one.
    const unsigned long count =
        n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
    std::string pattern;
    if (auto it = strings_.find(key); it != strings_.end()) {
        const std::vector<std::string>& forms = it->second.forms;
        // A stored entry has at least one form, so size() - 1 cannot wrap. The min matters for
        // texts without an English plural, which may have just one form: if the rule says form 1,
        // min(0, 1) picks form 0.
        pattern = forms[std::min(forms.size() - 1, static_cast<std::size_t>(rule_.FormFor(count)))];
    } else if (auto en = english_.find(key); en != english_.end()) {
        Get(key);  // reports the missing translation once
        pattern = count == 1 || en->second.plural.empty() ? en->second.singular : en->second.plural;
    } else {
        pattern = Get(key);
    }
    const std::string number = FormatNumber(n);
    // The first view points into number, which must therefore live until FormatList returns.
    std::vector<std::string_view> all = {number};
    all.insert(all.end(), args.begin(), args.end());
    return FormatList(pattern, all);
}

// Unlike Get, this asks without warning or adding to echoes_.
bool Localization::Has(std::string_view key) const {
    return strings_.find(key) != strings_.end() || english_.find(key) != english_.end();
}

}  // namespace pz
