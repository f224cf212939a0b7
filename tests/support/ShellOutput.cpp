/*
 * Reads a command's standard output from a popen pipe in pieces of up to 511 characters; error
 * output and the exit status are not returned.
 */
#include "support/ShellOutput.h"

#include <cstdio>

namespace pz::test {

std::string ShellOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) {
        output.pop_back();
    }
    return output;
}

}  // namespace pz::test
