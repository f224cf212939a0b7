/*
 * Greys the button when no game is saved, after the base setup, which ends by enabling it.
 */
#include "ui/UIButtonContinue.h"

#include "core/GameState.h"

namespace pz {

void UIButtonContinue::SetupButton() {
    UIButton::SetupButton();
    SetIsDisabled(!GameState::IsGameSaved());
}

}  // namespace pz
