#pragma once

#include "ui/UIButton.h"

namespace pz {

// The main menu's continue button: usable only when a saved game exists at
// the moment its screen is created.
class UIButtonContinue : public UIButton {
    PZ_ENTITY(UIButtonContinue)

  public:
    void SetupButton() override;
};

}  // namespace pz
