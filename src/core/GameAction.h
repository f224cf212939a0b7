#pragma once

#include <cstdint>

namespace pz {

// The states of the game flow.
enum class GameAction : std::int32_t {
    MainMenu = 0,
    HighscoreGame = 1,
    GameOver = 2,
    JokerMenu = 3,
    Tutorial = 4,
    Busy = 5,
    Options = 6,
    Scores = 7,
};

const char* GameActionName(GameAction action);

}  // namespace pz
