/*
 * Turns a state of the game flow into the name of its enumerator. The switch has no default, so a
 * compiler that checks enum switches can point out a state without a name; other values end at
 * "Unknown".
 */
#include "core/GameAction.h"

namespace pz {

const char* GameActionName(GameAction action) {
    switch (action) {
        case GameAction::MainMenu:
            return "MainMenu";
        case GameAction::HighscoreGame:
            return "HighscoreGame";
        case GameAction::GameOver:
            return "GameOver";
        case GameAction::JokerMenu:
            return "JokerMenu";
        case GameAction::Tutorial:
            return "Tutorial";
        case GameAction::Busy:
            return "Busy";
        case GameAction::Help:
            return "Help";
        case GameAction::About:
            return "About";
        case GameAction::Options:
            return "Options";
        case GameAction::Scores:
            return "Scores";
    }
    return "Unknown";
}

}  // namespace pz
