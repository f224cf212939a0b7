#pragma once

#include <optional>
#include <string>

namespace pz {

class Engine;
class GameEventManager;

struct StartOptions {
    bool quickstart = false;  // straight into a new game, past the main menu
    bool showFps = false;     // the frame counter
};

// What exists before start: the registered assets and templates, the scene
// object "GameEventManager" with its event references, and the controller.
class StartScene {
  public:
    // `language`: the --lang choice, then `languageSetting` (the saved
    // interface.language); unset, LANGUAGE and the system locale decide.
    static void RegisterContent(Engine& engine, const std::optional<std::string>& language = {},
                                const std::optional<std::string>& languageSetting = {});
    static void Build(Engine& engine, const StartOptions& options = {});
    // Only the scene object "GameEventManager" with its event references:
    // the start of a scene without the controller (tests, tools).
    static GameEventManager& BuildEventManager(Engine& engine);
};

}  // namespace pz
