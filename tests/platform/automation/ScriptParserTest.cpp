/*
 * Feeds single script lines to the parser and checks the three possible outcomes: a command with
 * its arguments, a silently skipped line, or an error. Most tests are tables of line cases run
 * through one checker, which also verifies the line number carried by the command or the message.
 * The later tests extend a parser with new commands and read arguments back as numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/ScriptCommand.h"

namespace pz {
namespace {

// One script line and what the parser makes of it: a command with these
// arguments, nothing (no error), or an error containing `error`.
struct LineCase {
    const char* line;
    bool command;
    std::vector<std::string> args;
    // With no command expected, leaving this empty asks for a silent skip; a test that expects an
    // error must give some of its text.
    const char* error = "";
};

void Check(const ScriptParser& parser, const std::vector<LineCase>& cases) {
    int lineNumber = 0;
    for (const LineCase& c : cases) {
        ++lineNumber;
        std::string error;
        const auto command = parser.Parse(c.line, lineNumber, error);
        // A mismatch ends the whole table here, as reading a missing command below would be
        // undefined.
        ASSERT_EQ(command.has_value(), c.command) << c.line << " -> " << error;
        if (command) {
            EXPECT_TRUE(error.empty()) << c.line;
            EXPECT_EQ(command->args, c.args) << c.line;
            EXPECT_EQ(command->line, lineNumber) << c.line;
        } else if (*c.error == '\0') {
            EXPECT_TRUE(error.empty()) << c.line << " -> " << error;
        } else {
            EXPECT_EQ(error.rfind("script line " + std::to_string(lineNumber) + ": ", 0), 0u)
                << error;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.line << " -> " << error;
        }
    }
}

TEST(ScriptParserTest, ReadsCommandsAndSkipsBlankAndCommentLines) {
    // Arguments stay as the text that was written, so "640.5" is not reformatted. The trailing
    // "\r" stands for a line from a file with Windows line ends.
    Check(ScriptParser(),
          {
              {"", false, {}},
              {"   \t", false, {}},
              {"# frames 3", false, {}},
              {"  #click 1 2", false, {}},
              {"frames 10", true, {"10"}},
              {"  click   640.5\t-360  ", true, {"640.5", "-360"}},
              {"wait 0", true, {"0"}},
              {"key Escape\r", true, {"Escape"}},
              {"dump", true, {}},
              // The rest of the line, inner spaces kept, the end trimmed.
              {"screenshot  shots/after move.png \t\r", true, {"shots/after move.png"}},
          });
}

TEST(ScriptParserTest, BadLinesNameTheLineAndTheProblem) {
    // Command names are case-sensitive, and a number must use up its whole word, so "12x" fails.
    // "nan" and "inf" are refused although C's own number parsing accepts them.
    Check(ScriptParser(),
          {
              {"jump 3", false, {}, "unknown command \"jump\""},
              {"Frames 3", false, {}, "unknown command \"Frames\""},
              {"click 1", false, {}, "as argument 2"},
              {"click 1 2 3", false, {}, "takes 2 argument(s), got more"},
              {"dump now", false, {}, "takes 0 argument(s), got more"},
              {"wait -1", false, {}, "a number from 0 to"},
              {"wait nan", false, {}, "as argument 1"},
              {"wait inf", false, {}, "as argument 1"},
              {"frames 1.5", false, {}, "a whole number from 0 to"},
              {"frames 12x", false, {}, "as argument 1"},
              {"screenshot", false, {}, "a text as argument 1"},
              // Quoted back escaped: the line cannot drive the terminal.
              {"\x1b]0;owned\x07 1", false, {}, "unknown command \"\\x1b]0;owned\\x07\""},
          });
}

// Numbers reach the pointer as floats and frame counts as ints: one bound
// keeps both in range. Found by fuzzing: "press 1e308 200" was accepted.
TEST(ScriptParserTest, NumbersStayWithinTheBound) {
    // Both ends of the range are allowed: 1000000000 passes and 1000000001 fails. The bound fits a
    // 32-bit int, whose top is 2147483647, while 1e39 is a fine double but too big for a float.
    Check(ScriptParser(),
          {
              {"press 1e308 200", false, {}, "a number from -1000000000 to 1000000000"},
              {"click 1e39 0", false, {}, "as argument 1"},
              {"click 1000000000 -1000000000", true, {"1000000000", "-1000000000"}},
              {"move 0 -1000000000.5", false, {}, "as argument 2"},
              {"frames 1000000000", true, {"1000000000"}},
              {"frames 1000000001", false, {}, "a whole number from 0 to 1000000000"},
              {"wait 1e9", true, {"1e9"}},
          });
}

TEST(ScriptParserTest, DefinedCommandsAreCheckedLikeTheBuiltIns) {
    ScriptParser parser;
    // A definition lists its argument kinds in order. Text takes the rest of the line, so "hello
    // there" stays one argument after the single word "loud".
    parser.Define("click-tile", {ScriptArg::NonNegativeInteger, ScriptArg::NonNegativeInteger});
    parser.Define("say", {ScriptArg::Word, ScriptArg::Text});
    Check(parser, {
                      {"click-tile 2 4", true, {"2", "4"}},
                      {"click-tile 2 -4", false, {}, "a whole number from 0 to"},
                      {"say loud hello there", true, {"loud", "hello there"}},
                      {"say loud", false, {}, "a text as argument 2"},
                  });
}

TEST(ScriptParserTest, NumericAccessorsReadTheArguments) {
    ScriptParser parser;
    std::string error;
    const auto command = parser.Parse("click 12.5 -3", 1, error);
    ASSERT_TRUE(command.has_value()) << error;
    EXPECT_DOUBLE_EQ(command->Number(0), 12.5);
    EXPECT_EQ(command->Integer(1), -3);
    // A caller cannot tell a missing argument from a written 0 by this value; the size of args
    // tells them apart.
    EXPECT_EQ(command->Number(2), 0.0) << "a missing argument reads as 0";
    EXPECT_EQ(command->Integer(2), 0);
}

}  // namespace
}  // namespace pz
