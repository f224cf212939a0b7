/*
 * Raises the new-game event once, on the first update that finds the shared game data in MainMenu,
 * then has its own scene object destroyed.
 */
#include "flow/QuickStart.h"

#include "content/GameEvents.h"
#include "core/GameEventManager.h"
#include "core/SharedGameData.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace pz {

void QuickStart::Update() {
    if (done_) {
        return;
    }
    Engine& engine = Context().Get<Engine>();
    const auto* data = engine.GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath);
    if (data == nullptr || data->gameAction != GameAction::MainMenu) {
        return;
    }
    // Set first, so a later Update cannot raise the event again.
    done_ = true;
    GameEventManager::Raise(GameEvents::Get(engine.GetAssets(), "OnNewGameStart"));
    engine.GetScene().Destroy(GetSceneObject());
}

}  // namespace pz
