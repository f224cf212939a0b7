#include "content/GameEvents.h"

#include <memory>

#include "core/GameEvent.h"
#include "platform/base/Assets.h"

namespace pz {

const std::vector<std::string>& GameEvents::Names() {
    static const std::vector<std::string> names = {
        // held by the event manager, in its field order
        "OnBuildingCreated", "OnBuildingMerged", "OnBuildingPlaced", "OnFireworkCreated",
        "OnFireworkStop", "OnLeftMouseClick", "OnSubmitCity", "OnScoreChanged", "OnGameOver",
        "OnNewGame", "OnPauseGame", "OnGetNewJoker", "OnClickHighscores", "OnClickSound",
        "OnEnterButton", "OnFadeInScreen", "OnFadeOutScreen", "OnShowAdditionalScore",
        // raised by buttons
        "OnContinueGame", "OnJokerMenu", "OnJokerMenuCancel", "OnPlaceJokerBuilding", "OnTutorial",
        "OnTutorialClose", "OnTutorialHintYes", "OnTutorialHintNo", "OnHighscoreGameFinished",
        "OnClickContinue", "OnClickNewGame", "OnClickBackToMenu", "OnClickSubmitCity",
        "OnCreateEnvironment", "OnSwitchSound", "OnTutorialNext", "OnTutorialPrevious"};
    return names;
}

void GameEvents::Register(Assets& assets) {
    for (const std::string& name : Names()) {
        assets.Add("Events/" + name, std::make_unique<GameEvent>(name));
    }
}

GameEvent* GameEvents::Get(Assets& assets, std::string_view name) {
    return assets.Load<GameEvent>("Events/" + std::string(name));
}

std::vector<GameEvent*> GameEvents::List(Assets& assets, const std::vector<std::string>& names) {
    std::vector<GameEvent*> events;
    for (const std::string& name : names) {
        events.push_back(Get(assets, name));
    }
    return events;
}

}  // namespace pz
