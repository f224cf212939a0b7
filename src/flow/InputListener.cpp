#include "flow/InputListener.h"

namespace pz {

void InputListener::Update() {
    GameEventManager* manager = EventManager();
    if (manager == nullptr) {
        return;
    }
    const Input& input = GetEngine().GetInput();
    if (input.PointerWentDown()) {
        RaiseEvent(manager->OnLeftMouseClick);
    }
    if (input.EscapeWentDown()) {
        RaiseEvent(manager->OnPauseGame);
    }
}

}  // namespace pz
