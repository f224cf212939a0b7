#pragma once

#include <nlohmann/json.hpp>

namespace pz {

class Engine;
struct FrameStats;

// The `dump` line: one JSON object with the frame, the game time, the
// shared game data, and the board and screens while they exist. Field
// names are the code's own names.
class StateDump {
  public:
    static nlohmann::json Build(Engine& engine);
    // The window's frame counts and times (the `render` field of a windowed
    // game's dump).
    static nlohmann::json Render(const FrameStats& stats);
};

}  // namespace pz
