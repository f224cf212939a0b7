#pragma once

#include <filesystem>
#include <functional>

namespace pz {

class ScriptRunner;

// The automation commands that know the game: click-tile X Z clicks where
// the centre of that tile projects, click-button NAME clicks the middle of
// the shown interface element of that name, screenshot FILE saves the next
// drawn frame.
class GameScriptCommands {
  public:
    using ScreenshotHandler = std::function<bool(const std::filesystem::path&)>;

    // `screenshot` answers whether a picture can be taken (not headless).
    static void Install(ScriptRunner& runner, ScreenshotHandler screenshot);
};

}  // namespace pz
