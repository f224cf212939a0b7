#pragma once

#include <nlohmann/json.hpp>

namespace pz {

class Engine;

// The `dump` line: one JSON object with the frame, the game time, the
// shared game data, and the board and screens while they exist. Field
// names are the code's own names.
class StateDump {
  public:
    static nlohmann::json Build(Engine& engine);
};

}  // namespace pz
