#include "flow/QuickStart.h"

#include "core/GameEventManager.h"
#include "core/SharedGameData.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"

namespace pz {

void QuickStart::Update() {
    if (done_) {
        return;
    }
    Engine& engine = GetEngine();
    const auto* data = engine.GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath);
    if (data == nullptr || data->gameAction != GameAction::MainMenu) {
        return;
    }
    done_ = true;
    if (SceneObject* managerObject = engine.GetScene().Find("GameEventManager")) {
        if (auto* manager = managerObject->GetComponent<GameEventManager>()) {
            GameEventManager::Raise(manager->OnNewGame);
        }
    }
    engine.GetScene().Destroy(GetSceneObject());
}

}  // namespace pz
