#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pz {

class Console;

// A small INI-style settings file: `key = value` lines, `#` comments and
// `[section]` headers that put `section.` in front of the keys below them.
// Only a leading `#` starts a comment, so values may contain one.
//
// Saving rewrites the file as it was read, with changed values replaced in
// place and new keys added; comments, unknown keys and even lines that could
// not be read are kept. The file is written with mode 0600 because it may
// hold a credential.
class Settings {
  public:
    // An environment variable that, when set and not empty, takes the place
    // of a key's value. Overrides are read once, at construction, and are
    // never written to the file.
    struct EnvOverride {
        std::string key;
        std::string variable;
    };

    // Reads `file` if it exists; a missing file is an empty settings file.
    // Lines that cannot be read are skipped with a warning on `console`.
    Settings(std::filesystem::path file, Console& console, std::vector<EnvOverride> overrides = {});

    // $XDG_CONFIG_HOME/<appFolder>/settings.ini, else
    // ~/.config/<appFolder>/settings.ini.
    static std::filesystem::path DefaultFile(const std::filesystem::path& appFolder);

    // The environment override if one is set, else the file's value.
    std::optional<std::string> Get(const std::string& key) const;
    // Changes the file's value (an environment override still wins in Get).
    // Keys are made of letters, digits and "._-" and do not start or end with
    // '.'; values cannot hold line breaks or begin or end with white space,
    // since the file could not give them back. A refused key or value leaves
    // everything unchanged, warns, and returns false.
    bool Set(const std::string& key, const std::string& value);
    // Writes the file atomically (a temporary file renamed over it), creating
    // the folder if needed. On failure the old file is untouched, a warning
    // says why, and the result is false.
    bool Save();

    const std::filesystem::path& File() const { return file_; }

  private:
    // Other: blank lines, comments and lines that could not be read.
    enum class LineKind { Other, Section, BrokenSection, Entry };
    struct Line {
        LineKind kind = LineKind::Other;
        std::string text;     // as read, or as it will be written
        std::string section;  // Section: its name; Entry: the section it sits in
        std::string name;     // Entry: the key as written in its section
        std::string value;    // Entry
    };

    void Load();
    void Warn(std::size_t lineNumber, const std::string& problem) const;
    // Index of the line that sets `key` (the last one wins), or npos.
    std::size_t FindEntry(const std::string& key) const;
    // Where a new key of `section` ("" for the keys above every header) goes;
    // npos when the file has no such section yet.
    std::size_t InsertionPoint(const std::string& section) const;

    std::filesystem::path file_;
    Console& console_;
    std::vector<Line> lines_;
    std::vector<std::pair<std::string, std::string>> overrides_;  // key, value
    // The file existed but could not be read: saving would destroy it.
    bool unreadable_ = false;
};

}  // namespace pz
