/*
 * Checks with a table of short shader sources that GlProgram::WithDefines puts its defines between
 * the version line and the rest.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/gl/GlProgram.h"

namespace pz {
namespace {

// GLSL demands #version first: the defines go right after it, the rest of
// the source follows untouched.
TEST(GlProgramDefinesTest, DefinesGoRightAfterTheVersionLine) {
    struct Case {
        const char* source;
        const char* defines;
        const char* expected;
    };
    // A line break is added where the defines or the version line lack one, or two lines would run
    // together. The last case shows the use: A is already 1 when the source reaches its #ifndef,
    // so its own default of 4 is skipped.
    for (const Case& c : {
             Case{"#version 330 core\nvoid main() {}\n", "#define A 1\n",
                  "#version 330 core\n#define A 1\nvoid main() {}\n"},
             Case{"#version 330 core\nvoid main() {}\n", "#define A 1",
                  "#version 330 core\n#define A 1\nvoid main() {}\n"},
             Case{"#version 330 core\nvoid main() {}\n", "", "#version 330 core\nvoid main() {}\n"},
             Case{"#version 330 core", "#define A 1\n", "#version 330 core\n#define A 1\n"},
             Case{"#version 330 core\n#ifndef A\n#define A 4\n#endif\n",
                  "#define A 1\n#define B 2\n",
                  "#version 330 core\n#define A 1\n#define B 2\n#ifndef A\n#define A 4\n#endif\n"},
         }) {
        EXPECT_EQ(GlProgram::WithDefines(c.source, c.defines), c.expected) << c.source;
    }
}

}  // namespace
}  // namespace pz
