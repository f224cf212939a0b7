/*
 * Turns one line of script text into a checked command or an error message that gives the line
 * number. Parse takes the first word, finds its argument kinds in a table that the constructor
 * fills and Define extends, then reads and checks one argument per kind. Arguments stay text in
 * the command. Number and Integer convert them again when asked, with the same C functions that
 * Accepts used to test them.
 */
#include "platform/automation/ScriptCommand.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/base/TextCodec.h"

namespace pz {

namespace {

// Numbers become float coordinates and seconds, whole numbers int frame
// counts: one bound, far beyond any screen or script, keeps both in range.
constexpr long kLimit = 1000000000L;

// strtod stops at the first character it cannot use, so "12px" leaves end short of the text's end
// and is refused. isfinite is needed because strtod also reads "nan" and "inf" as numbers.
bool IsNumber(const std::string& text, double& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value) &&
           std::fabs(value) <= static_cast<double>(kLimit);
}

// Base 10 only: "010" is 10, and "1.5" is refused because strtol stops at the dot. The bound also
// fits a 32-bit int, which the cast in ScriptCommand::Integer relies on.
bool IsInteger(const std::string& text, long& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end == text.c_str() + text.size() && value >= -kLimit && value <= kLimit;
}

// The bounds are spelled out in these texts, so they must change together with kLimit.
const char* Describe(ScriptArg kind) {
    switch (kind) {
        case ScriptArg::Number:
            return "a number from -1000000000 to 1000000000";
        case ScriptArg::NonNegativeNumber:
            return "a number from 0 to 1000000000";
        case ScriptArg::Integer:
            return "a whole number from -1000000000 to 1000000000";
        case ScriptArg::NonNegativeInteger:
            return "a whole number from 0 to 1000000000";
        case ScriptArg::Word:
            return "a word";
        case ScriptArg::Text:
            return "a text";
    }
    return "a value";
}

bool Accepts(ScriptArg kind, const std::string& text) {
    double number = 0.0;
    long integer = 0;
    switch (kind) {
        case ScriptArg::Number:
            return IsNumber(text, number);
        case ScriptArg::NonNegativeNumber:
            return IsNumber(text, number) && number >= 0.0;
        case ScriptArg::Integer:
            return IsInteger(text, integer);
        case ScriptArg::NonNegativeInteger:
            return IsInteger(text, integer) && integer >= 0;
        case ScriptArg::Word:
        case ScriptArg::Text:
            return !text.empty();
    }
    return false;
}

}  // namespace

double ScriptCommand::Number(std::size_t index) const {
    return index < args.size() ? std::strtod(args[index].c_str(), nullptr) : 0.0;
}

// An index past the end gives 0, as in Number.
int ScriptCommand::Integer(std::size_t index) const {
    return index < args.size() ? static_cast<int>(std::strtol(args[index].c_str(), nullptr, 10))
                               : 0;
}

ScriptParser::ScriptParser() {
    Define("wait", {ScriptArg::NonNegativeNumber});
    Define("frames", {ScriptArg::NonNegativeInteger});
    Define("click", {ScriptArg::Number, ScriptArg::Number});
    Define("press", {ScriptArg::Number, ScriptArg::Number});
    Define("release", {ScriptArg::Number, ScriptArg::Number});
    Define("move", {ScriptArg::Number, ScriptArg::Number});
    Define("key", {ScriptArg::Word});
    Define("pad", {ScriptArg::Word});
    Define("dump", {});
    Define("quit", {});
    Define("screenshot", {ScriptArg::Text});
}

// A second definition of a name replaces its argument list. Text takes the rest of the line, so it
// has to be the last kind: one after it would find nothing to read and be refused.
void ScriptParser::Define(std::string name, std::vector<ScriptArg> args) {
    commands_[std::move(name)] = std::move(args);
}

std::optional<ScriptCommand> ScriptParser::Parse(std::string_view line, int lineNumber,
                                                 std::string& error) const {
    // Cleared first, since an empty result with an empty error tells the caller to skip the line.
    error.clear();
    std::istringstream in{std::string(line)};
    std::string name;
    if (!(in >> name) || name[0] == '#') {
        return std::nullopt;
    }
    auto it = commands_.find(name);
    if (it == commands_.end()) {
        error = "script line " + std::to_string(lineNumber) + ": unknown command \"" +
                TextCodec::EscapeControls(name) + "\"";
        return std::nullopt;
    }
    ScriptCommand command{name, {}, lineNumber};
    const std::vector<ScriptArg>& kinds = it->second;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        std::string arg;
        if (kinds[i] == ScriptArg::Text) {
            // The rest of the line, so a file name may hold spaces.
            std::getline(in >> std::ws, arg);
            while (!arg.empty() &&
                   (arg.back() == ' ' || arg.back() == '\r' || arg.back() == '\t')) {
                arg.pop_back();
            }
        } else {
            in >> arg;
        }
        // A missing argument leaves arg empty, which every kind refuses, so this one test covers
        // count and form: "click 10" reports argument 2.
        if (!Accepts(kinds[i], arg)) {
            error = "script line " + std::to_string(lineNumber) + ": \"" + name + "\" needs " +
                    Describe(kinds[i]) + " as argument " + std::to_string(i + 1);
            return std::nullopt;
        }
        command.args.push_back(arg);
    }
    // Catches lines such as "wait 1 2". After a Text argument nothing is left to read here.
    std::string extra;
    if (in >> extra) {
        error = "script line " + std::to_string(lineNumber) + ": \"" + name + "\" takes " +
                std::to_string(kinds.size()) + " argument(s), got more";
        return std::nullopt;
    }
    return command;
}

}  // namespace pz
