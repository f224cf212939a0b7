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
    Help = 6,   // the key help over the menu or the game
    About = 7,  // the About screen over the main menu
    Options = 8,
    Scores = 9,
};

const char* GameActionName(GameAction action);

}  // namespace pz
