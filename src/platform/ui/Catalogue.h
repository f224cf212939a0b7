#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pz {

// The entries of one gettext catalogue (a .po file or its .pot template),
// read straight from its text: the interface's strings are few, and reading
// the translators' own files keeps one format from the source tree to the
// installed game. Each entry is found by its context (msgctxt), which is the
// string's key in the code.
class Catalogue {
  public:
    struct Entry {
        std::string msgid;
        std::string msgidPlural;                // empty unless the entry counts something
        std::vector<std::string> translations;  // msgstr, or msgstr[0..]
        bool fuzzy = false;
    };

    // Reads `text`; each entry that cannot be read adds one line to
    // `problems` ("line N: ...") and is skipped, the others are kept.
    // Obsolete entries (#~) and entries without a msgctxt are skipped.
    static Catalogue Parse(std::string_view text, std::vector<std::string>& problems);

    // The entry of `key`, or null.
    const Entry* Find(std::string_view key) const;
    // The header's Plural-Forms value; empty when it has none.
    const std::string& PluralForms() const { return pluralForms_; }
    const std::map<std::string, Entry, std::less<>>& Entries() const { return entries_; }

  private:
    std::map<std::string, Entry, std::less<>> entries_;
    std::string pluralForms_;
};

}  // namespace pz
