#include "content/StartScene.h"

#include "content/BoardTemplates.h"
#include "content/GameEvents.h"
#include "core/GameEventManager.h"
#include "core/SharedGameData.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/SceneObject.h"

namespace pz {

void StartScene::RegisterContent(Engine& engine, const std::optional<std::string>& language) {
    Assets& assets = engine.GetAssets();
    assets.Add(Localization::kAssetPath,
               Localization::Load(assets.Root(), language, engine.GetConsole()));
    GameEvents::Register(assets);
    assets.RegisterJson(SharedGameData::kAssetPath, &SharedGameData::FromJson);
    BoardTemplates::Register(engine);
}

void StartScene::Build(Engine& engine, const StartOptions& options) {
    (void)options;
    Assets& assets = engine.GetAssets();
    SceneObject& managerObject = engine.GetScene().CreateObject("GameEventManager");
    auto& manager = managerObject.AddComponent<GameEventManager>();
    auto event = [&](const char* name) { return GameEvents::Get(assets, name); };
    manager.OnBuildingCreated = event("OnBuildingCreated");
    manager.OnBuildingMerged = event("OnBuildingMerged");
    manager.OnBuildingPlaced = event("OnBuildingPlaced");
    manager.OnFireworkCreated = event("OnFireworkCreated");
    manager.OnFireworkStop = event("OnFireworkStop");
    manager.OnLeftMouseClick = event("OnLeftMouseClick");
    manager.OnSubmitCity = event("OnSubmitCity");
    manager.OnScoreChanged = event("OnScoreChanged");
    manager.OnGameOver = event("OnGameOver");
    manager.OnNewGame = event("OnNewGame");
    manager.OnPauseGame = event("OnPauseGame");
    manager.OnGetNewJoker = event("OnGetNewJoker");
    manager.OnClickHighscores = event("OnClickHighscores");
    manager.OnClickSound = event("OnClickSound");
    manager.OnEnterButton = event("OnEnterButton");
    manager.OnFadeInScreen = event("OnFadeInScreen");
    manager.OnFadeOutScreen = event("OnFadeOutScreen");
    manager.OnShowAdditionalScore = event("OnShowAdditionalScore");
}

}  // namespace pz
