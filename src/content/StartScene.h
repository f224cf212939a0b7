#pragma once

#include <optional>
#include <string>

namespace pz {

class Engine;

struct StartOptions {
    bool quickstart = false;  // straight into a new game, past the main menu
    bool showFps = false;     // the frame counter
};

// What exists before start: the registered assets and templates, the scene
// object "GameEventManager" with its event references, and the controller.
class StartScene {
public:
    // `language`: the --lang choice; unset, the system locale decides.
    static void RegisterContent(Engine& engine, const std::optional<std::string>& language = {});
    static void Build(Engine& engine, const StartOptions& options = {});
};

}  // namespace pz
