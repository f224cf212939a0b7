#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pz {

// One automation command: a name and its arguments, checked for count and
// form when parsed.
struct ScriptCommand {
    std::string name;
    std::vector<std::string> args;
    int line = 0;

    double Number(std::size_t index) const;
    int Integer(std::size_t index) const;
};

// Kinds of arguments a command takes.
enum class ScriptArg { Number, NonNegativeNumber, Integer, NonNegativeInteger, Word, Text };

// Parses script lines. Blank lines and lines starting with '#' are skipped.
class ScriptParser {
  public:
    ScriptParser();  // knows the built-in commands
    // Commands added by the game (click-tile, click-button, ...).
    void Define(std::string name, std::vector<ScriptArg> args);
    // nullopt with `error` set for a bad line, nullopt with `error` empty for
    // a line that holds no command.
    std::optional<ScriptCommand> Parse(std::string_view line, int lineNumber,
                                       std::string& error) const;

  private:
    std::map<std::string, std::vector<ScriptArg>, std::less<>> commands_;
};

}  // namespace pz
