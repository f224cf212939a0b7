#pragma once

#include "ui/UIButton.h"

namespace pz {

// The main menu's quit button: after its click events it ends the run; the
// engine finishes the frame and the game shuts down in order.
class UIButtonQuit : public UIButton {
    PZ_ENTITY(UIButtonQuit)

  public:
    void OnPointerUp() override;
};

}  // namespace pz
