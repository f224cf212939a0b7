/*
 * Turns the text of a gettext catalogue into a map of entries keyed by msgctxt. Parse walks the
 * text line by line and gathers one entry at a time in a Pending; its finish lambda stores that
 * entry and starts afresh at a blank line, at the first keyword of a next entry and at the end of
 * the text. Unquote throws on a malformed string, and the loop's catch turns that into a problem
 * line and a broken entry, so reading goes on. The header entry gives only its Plural-Forms value,
 * and other entries without a context are dropped.
 */
#include "platform/ui/Catalogue.h"

#include <optional>
#include <stdexcept>

namespace pz {

namespace {

// The value of a quoted PO string starting at `text[0] == '"'`, with C's
// escapes undone; throws on a missing quote or an unknown escape.
std::string Unquote(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
        throw std::invalid_argument("a quoted string expected");
    }
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            throw std::invalid_argument("an unescaped quote inside a string");
        }
        if (c == '\\') {
            // The last character is the closing quote, so a backslash just before it has nothing
            // to escape: in the four characters "a\" the backslash is at i = 2, and 2 + 2 >= 4
            // throws instead of taking the closing quote for an escaped one.
            if (i + 2 >= text.size()) {
                throw std::invalid_argument("a string ends in a backslash");
            }
            switch (text[++i]) {
                case 'n':
                    c = '\n';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case '"':
                    c = '"';
                    break;
                case '\\':
                    c = '\\';
                    break;
                default:
                    throw std::invalid_argument("an unknown escape \\" + std::string(1, text[i]));
            }
        }
        out += c;
    }
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    // Dropping '\r' here lets files with CRLF line ends parse like the others.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// The entry being read, and where the next continuation line goes.
struct Pending {
    // Unset differs from empty: without a msgctxt an entry is the header or is skipped, while one
    // with msgctxt "" is stored under the empty key.
    std::optional<std::string> context;
    Catalogue::Entry entry;
    bool hasId = false;
    bool hasString = false;
    bool broken = false;
    int firstLine = 0;
    // Points into this same Pending, so it is good only until the Pending is replaced or the list
    // it points into grows.
    std::string* target = nullptr;
};

}  // namespace

Catalogue Catalogue::Parse(std::string_view text, std::vector<std::string>& problems) {
    Catalogue catalogue;
    Pending pending;
    // Kept outside Pending since a "#," line comes before the keyword that opens its entry.
    bool nextFuzzy = false;
    int lineNumber = 0;

    const auto finish = [&]() {
        if (pending.hasId && !pending.broken) {
            if (!pending.hasString) {
                problems.push_back("line " + std::to_string(pending.firstLine) +
                                   ": an entry without msgstr");
            } else if (!pending.context && pending.entry.msgid.empty()) {
                // The header: only its plural rule matters here.
                const std::string& header = pending.entry.translations.front();
                // "Plural-Forms:" is 13 characters long, hence the 13 below; the value runs to the
                // next line break or to the header's end.
                const std::size_t at = header.find("Plural-Forms:");
                if (at != std::string::npos) {
                    const std::size_t end = header.find('\n', at);
                    catalogue.pluralForms_ = std::string(Trim(std::string_view(header).substr(
                        at + 13, end == std::string::npos ? end : end - at - 13)));
                }
            } else if (!pending.context) {
                // Not the game's: the launcher's and the software centre's
                // texts, which msgfmt looks up by their English.
            } else if (!catalogue.entries_.emplace(*pending.context, std::move(pending.entry))
                            .second) {
                // emplace keeps the entry already there, so the first of two equal keys wins.
                problems.push_back("line " + std::to_string(pending.firstLine) + ": the key \"" +
                                   *pending.context + "\" comes twice");
            }
        }
        pending = Pending{};
    };

    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line =
            Trim(text.substr(start, end == std::string_view::npos ? end : end - start));
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++lineNumber;
        if (line.empty()) {
            finish();
            continue;
        }
        if (line.front() == '#') {
            if (line.starts_with("#,")) {
                nextFuzzy = nextFuzzy || line.find("fuzzy") != std::string_view::npos;
            }
            continue;  // comments, references, previous ids, obsolete entries
        }
        try {
            if (line.front() == '"') {
                if (pending.target == nullptr) {
                    throw std::invalid_argument("a string continues nothing");
                }
                *pending.target += Unquote(line);
                continue;
            }
            const std::size_t space = line.find_first_of(" \t");
            if (space == std::string_view::npos) {
                throw std::invalid_argument("a keyword without its string");
            }
            const std::string_view keyword = line.substr(0, space);
            const std::string value = Unquote(Trim(line.substr(space)));
            // A msgid after a msgctxt belongs to it, so it opens an entry only when no context is
            // pending.
            const bool starts = keyword == "msgctxt" || (keyword == "msgid" && !pending.context);
            if (starts && (pending.hasId || pending.context)) {
                finish();  // entries not parted by a blank line
            }
            if (pending.firstLine == 0) {
                pending.firstLine = lineNumber;
                pending.entry.fuzzy = nextFuzzy;
                nextFuzzy = false;
            }
            if (keyword == "msgctxt") {
                pending.context = value;
                pending.target = &*pending.context;
            } else if (keyword == "msgid") {
                pending.entry.msgid = value;
                pending.hasId = true;
                pending.target = &pending.entry.msgid;
            } else if (keyword == "msgid_plural" && pending.hasId) {
                pending.entry.msgidPlural = value;
                pending.target = &pending.entry.msgidPlural;
            } else if (keyword.starts_with("msgstr") && pending.hasId) {
                const std::string index(keyword.substr(6));
                const std::size_t expected = pending.entry.translations.size();
                // The first string may be msgstr or msgstr[0], later ones must count up by one:
                // with one string stored, only msgstr[1] is taken, and msgstr[2] throws.
                if (!(index.empty() && expected == 0) &&
                    index != "[" + std::to_string(expected) + "]") {
                    throw std::invalid_argument("msgstr" + index + " out of order");
                }
                pending.entry.translations.push_back(value);
                pending.hasString = true;
                // Taken anew after each push_back, which may move the strings to other memory.
                pending.target = &pending.entry.translations.back();
            } else {
                throw std::invalid_argument("\"" + std::string(keyword) + "\" is out of place");
            }
        } catch (const std::exception& e) {
            if (!pending.broken) {
                problems.push_back("line " + std::to_string(lineNumber) + ": " + e.what());
            }
            pending.broken = true;
            // Counting a begun entry as having an id lets a following msgctxt close it even
            // without a blank line, so the next entry starts unbroken.
            pending.hasId = pending.hasId || pending.firstLine != 0;
            // Continuation lines of the broken entry then throw as well, but broken is already set
            // and they add no further problem.
            pending.target = nullptr;
        }
    }
    finish();
    return catalogue;
}

// entries_ compares with std::less<>, so the view is looked up without making a std::string. The
// pointer leads into the map and must not outlive the catalogue.
const Catalogue::Entry* Catalogue::Find(std::string_view key) const {
    const auto it = entries_.find(key);
    return it != entries_.end() ? &it->second : nullptr;
}

}  // namespace pz
