/*
 * Raises the click events before asking the engine to quit; when disabled it does neither.
 */
#include "ui/UIButtonQuit.h"

#include "platform/runtime/Engine.h"

namespace pz {

void UIButtonQuit::OnPointerUp() {
    if (isDisabled) {
        return;
    }
    UIButton::OnPointerUp();
    GetEngine().RequestQuit();
}

}  // namespace pz
