#include "content/GameEvents.h"

#include <algorithm>
#include <map>
#include <memory>

#include "core/GameEvent.h"
#include "platform/base/Assets.h"

namespace pz {

const std::vector<std::string>& GameEvents::Names() {
    // Built once, on the first call. IsGameEvent and Register both read this list, so a name added
    // here is recognised and gets its asset.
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
        "OnCreateEnvironment", "OnSwitchSound", "OnTutorialNext", "OnTutorialPrevious",
        // raised by keys and buttons
        "OnHelp", "OnHelpClose", "OnAbout", "OnAboutClose", "OnOptions", "OnOptionsBack",
        "OnOptionsLanguage", "OnScores", "OnScoresBack", "OnNewGameCancel", "OnNewGameStart"};
    return names;
}

namespace {
// Shares the "Events/" prefix but cannot clash with an event's path, because no listed name is
// spelled like this.
const char* const kStandInsPath = "Events/(not game events)";

// The stand-ins for names that are not game events, one per name.
class StandInEvents : public DataAsset {
  public:
    GameEvent& For(std::string_view name) {
        // The map's transparent comparison lets the string_view be searched without building a
        // string; one is made only for a new name.
        auto it = events_.find(name);
        if (it == events_.end()) {
            it = events_.emplace(std::string(name), std::make_unique<GameEvent>(std::string(name)))
                     .first;
        }
        return *it->second;
    }

  private:
    std::map<std::string, std::unique_ptr<GameEvent>, std::less<>> events_;
};
}  // namespace

bool GameEvents::IsGameEvent(std::string_view name) {
    const std::vector<std::string>& names = Names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

void GameEvents::Register(Assets& assets) {
    for (const std::string& name : Names()) {
        assets.Add("Events/" + name, std::make_unique<GameEvent>(name));
    }
    assets.Add(kStandInsPath, std::make_unique<StandInEvents>());
}

GameEvent* GameEvents::Get(Assets& assets, std::string_view name) {
    return assets.Load<GameEvent>("Events/" + std::string(name));
}

GameEvent* GameEvents::Wire(Assets& assets, std::string_view name) {
    if (IsGameEvent(name)) {
        return Get(assets, name);
    }
    auto* standIns = assets.Load<StandInEvents>(kStandInsPath);
    return standIns != nullptr ? &standIns->For(name) : nullptr;
}

std::vector<GameEvent*> GameEvents::List(Assets& assets, const std::vector<std::string>& names) {
    std::vector<GameEvent*> events;
    for (const std::string& name : names) {
        // Order, duplicates and null results are kept, so entry i belongs to names[i].
        events.push_back(Wire(assets, name));
    }
    return events;
}

}  // namespace pz
