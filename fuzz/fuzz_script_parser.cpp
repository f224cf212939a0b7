// Automation scripts come from files and pipes written by people: any bytes,
// cut into lines as the runner cuts them. Every line must give a command, a
// clear error or nothing, and an accepted command must carry values the
// runner can use as they are.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzRequire.h"
#include "platform/automation/ScriptCommand.h"

namespace {

using pz::ScriptArg;

// The built-in commands, the game's, and two more so that every kind of
// argument is reachable.
const std::map<std::string, std::vector<ScriptArg>>& Commands() {
    static const std::map<std::string, std::vector<ScriptArg>> commands = {
        {"wait", {ScriptArg::NonNegativeNumber}},
        {"frames", {ScriptArg::NonNegativeInteger}},
        {"click", {ScriptArg::Number, ScriptArg::Number}},
        {"press", {ScriptArg::Number, ScriptArg::Number}},
        {"release", {ScriptArg::Number, ScriptArg::Number}},
        {"move", {ScriptArg::Number, ScriptArg::Number}},
        {"key", {ScriptArg::Word}},
        {"pad", {ScriptArg::Word}},
        {"dump", {}},
        {"quit", {}},
        {"screenshot", {ScriptArg::Text}},
        {"click-tile", {ScriptArg::NonNegativeInteger, ScriptArg::NonNegativeInteger}},
        {"click-button", {ScriptArg::Word}},
        {"nudge", {ScriptArg::Integer, ScriptArg::Number}},
        {"say", {ScriptArg::Word, ScriptArg::Text}},
    };
    return commands;
}

const pz::ScriptParser& Parser() {
    static const pz::ScriptParser parser = [] {
        pz::ScriptParser p;
        for (const auto& [name, args] : Commands()) {
            p.Define(name, args);
        }
        return p;
    }();
    return parser;
}

// What the runner does with each kind: numbers become float coordinates or
// seconds, integers become int frame counts.
void CheckArgument(const pz::ScriptCommand& command, std::size_t i, ScriptArg kind) {
    const std::string& text = command.args[i];
    REQUIRE(!text.empty());
    switch (kind) {
        case ScriptArg::Number:
        case ScriptArg::NonNegativeNumber: {
            const double number = command.Number(i);
            REQUIRE(std::isfinite(number) &&
                    std::fabs(number) <= std::numeric_limits<float>::max());
            REQUIRE(std::isfinite(static_cast<float>(number)));
            REQUIRE(kind == ScriptArg::Number || number >= 0.0);
            break;
        }
        case ScriptArg::Integer:
        case ScriptArg::NonNegativeInteger: {
            const long wide = std::strtol(text.c_str(), nullptr, 10);
            REQUIRE(wide >= std::numeric_limits<int>::min() &&
                    wide <= std::numeric_limits<int>::max());
            REQUIRE(command.Integer(i) == static_cast<int>(wide));
            REQUIRE(kind == ScriptArg::Integer || wide >= 0);
            break;
        }
        case ScriptArg::Word:
            REQUIRE(text.find_first_of(" \t\r\n") == std::string::npos);
            break;
        case ScriptArg::Text:
            REQUIRE(text.back() != ' ' && text.back() != '\r' && text.back() != '\t');
            break;
    }
}

void CheckCommand(const pz::ScriptCommand& command, int lineNumber) {
    REQUIRE(command.line == lineNumber);
    const auto found = Commands().find(command.name);
    REQUIRE(found != Commands().end());
    const std::vector<ScriptArg>& kinds = found->second;
    REQUIRE(command.args.size() == kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        CheckArgument(command, i, kinds[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string error;
        const auto command = Parser().Parse(line, lineNumber, error);
        if (command) {
            REQUIRE(error.empty());
            CheckCommand(*command, lineNumber);
        } else if (!error.empty()) {
            REQUIRE(error.rfind("script line " + std::to_string(lineNumber) + ": ", 0) == 0);
        }
    }
    return 0;
}
