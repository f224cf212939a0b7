#include "flow/InputListener.h"

#include "platform/store/Settings.h"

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
    if (input.EscapeWentDown() || (input.FocusLost() && PausesOnFocusLoss())) {
        RaiseEvent(manager->OnPauseGame);
    }
}

bool InputListener::PausesOnFocusLoss() const {
    const Settings* settings = Context().Find<Settings>();
    return settings == nullptr || settings->Get(kPauseOnFocusLossKey).value_or("true") != "false";
}

}  // namespace pz
