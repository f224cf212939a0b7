#pragma once

namespace pz {

class Engine;

// What exists before start: the registered assets and templates, the scene
// object "GameEventManager" with its event references, and the controller.
class StartScene {
public:
    static void RegisterContent(Engine& engine);
    static void Build(Engine& engine);
};

}  // namespace pz
