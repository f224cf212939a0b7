#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pz {

class Assets;
class GameEvent;

// The game's event assets: one per name, at "Events/<name>".
class GameEvents {
  public:
    static const std::vector<std::string>& Names();
    static bool IsGameEvent(std::string_view name);
    static void Register(Assets& assets);
    // The event of that name; nullptr for a name that is not an event.
    static GameEvent* Get(Assets& assets, std::string_view name);
    // For wiring (listening lists, buttons): a name that is not a game event
    // gets a stand-in that keeps the name, so the start-up check can name
    // it. Nothing ever raises a stand-in for its listeners.
    static GameEvent* Wire(Assets& assets, std::string_view name);
    static std::vector<GameEvent*> List(Assets& assets, const std::vector<std::string>& names);
};

}  // namespace pz
