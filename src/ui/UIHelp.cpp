/*
 * Chooses in Init, from the device used last, which of two row lists is active; a list the
 * template leaves unset is skipped.
 */
#include "ui/UIHelp.h"

#include "platform/base/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace pz {

PZ_REFERENCES(UIHelp, UIEntity, keyboardRows, gamepadRows)

void UIHelp::Init() {
    UIEntity::Init();
    const bool gamepad = GetEngine().GetInput().LastDevice() == InputDevice::Gamepad;
    if (SceneObject* rows = keyboardRows.Get()) {
        rows->SetActive(!gamepad);
    }
    if (SceneObject* rows = gamepadRows.Get()) {
        rows->SetActive(gamepad);
    }
}

}  // namespace pz
