#pragma once

#include <string>

namespace pz::test {

// What `command` prints through the shell, trailing spaces and newlines cut
// off; empty when it cannot run. For the window tests' xdotool and xprop.
std::string ShellOutput(const std::string& command);

}  // namespace pz::test
