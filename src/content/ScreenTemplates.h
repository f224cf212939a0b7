#pragma once

#include <string>

namespace pz {

class Engine;

// The templates of the user interface, at paths equal to their classes'
// names: "UI", "UIMainMenu", "UIHighscoreGame", "UIJokerMenu", "UIGameOver",
// "UITutorial", "UITutorialHint", "UIOptions", "UIScores" and
// "AdditionalScore". Each is built on
// first use in the run's language.
class ScreenTemplates {
  public:
    static void Register(Engine& engine);
    // Drops the screens' built templates: after a change of language the
    // next showing of each is built in the new one.
    static void ForgetBuiltScreens(Engine& engine);

    // Pictures the screens use, drawn by tools/render-tutorial.cpp.
    static std::string BuildingIconPath(int type) {
        return "Icons/Building_" + std::to_string(type);
    }
    static constexpr const char* kJokerCardIconPath = "Icons/JokerCard";

    // The joker menu's offers: a building type and its price in joker cards.
    struct JokerOffer {
        int type;
        int price;
    };
    static constexpr JokerOffer kJokerOffers[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}};

    // Canvas sort orders: the running game's screens, then the score
    // popups over them, then the screens that take over the whole view.
    static constexpr int kScreenLayer = 0;
    static constexpr int kPopupLayer = 1;
    static constexpr int kModalLayer = 2;
};

}  // namespace pz
