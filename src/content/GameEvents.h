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
    static void Register(Assets& assets);
    // The event of that name; nullptr for a name that is not an event.
    static GameEvent* Get(Assets& assets, std::string_view name);
    static std::vector<GameEvent*> List(Assets& assets, const std::vector<std::string>& names);
};

}  // namespace pz
