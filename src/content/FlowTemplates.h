#pragma once

namespace pz {

class Engine;

// The templates of the flow's long-lived entities: "Level" and "InputListener".
class FlowTemplates {
  public:
    static void Register(Engine& engine);
};

}  // namespace pz
