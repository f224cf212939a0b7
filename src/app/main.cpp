/*
 * Turns the command line into arguments for the game and returns its exit code.
 */
#include <string>
#include <vector>

#include "app/GameApp.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return pz::GameApp::Run(pz::CommandLine::Parse(args), argv[0]);
}
