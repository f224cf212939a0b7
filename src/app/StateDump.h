#pragma once

#include <nlohmann/json.hpp>

namespace pz {

class Engine;
class WindowFrontEnd;
struct FrameStats;

// The `dump` line: one JSON object with the frame, the game time, the
// shared game data, and the board and screens while they exist, and the
// window's state in a window. Field names are the code's own names.
class StateDump {
  public:
    // `window` null: headless, no `window` object.
    static nlohmann::json Build(Engine& engine, const WindowFrontEnd* window = nullptr);
    // The window's frame counts and times (the `render` field of a windowed
    // game's dump).
    static nlohmann::json Render(const FrameStats& stats);
};

}  // namespace pz
