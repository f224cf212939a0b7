#pragma once

#include "platform/scene/Component.h"

namespace pz {

// --quickstart: presses "new game" for the player as soon as the main menu
// takes input, through the same event the menu's button raises.
class QuickStart : public Component {
    PZ_COMPONENT(QuickStart)

  protected:
    void Update() override;

  private:
    bool done_ = false;
};

}  // namespace pz
