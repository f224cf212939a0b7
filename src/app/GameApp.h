#pragma once

#include <memory>

#include "app/CommandLine.h"

namespace pz {

// The composition root: finds the assets, opens the store in the data
// directory, builds the engine and the start scene and runs frames,
// headless or in the window.
class GameApp {
  public:
    // Returns the process exit code.
    static int Run(const CommandLine& commandLine, const char* argv0);
};

}  // namespace pz
