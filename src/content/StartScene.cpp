#include "content/StartScene.h"

#include "content/GameEvents.h"
#include "core/GameEventManager.h"
#include "core/SharedGameData.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"

namespace pz {

void StartScene::RegisterContent(Engine& engine) {
    Assets& assets = engine.GetAssets();
    GameEvents::Register(assets);
    assets.RegisterJson(SharedGameData::kAssetPath, &SharedGameData::FromJson);
}

void StartScene::Build(Engine& engine) {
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
