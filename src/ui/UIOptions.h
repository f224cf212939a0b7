#pragma once

#include "ui/UIEntity.h"

namespace pz {

// The Options screen: one row (UIOptionControl) per option of the player's
// settings and a button back to the main menu. The rows show the options as
// they are now, also after a change made elsewhere (F11 for fullscreen).
class UIOptions : public UIEntity {
    PZ_ENTITY(UIOptions)

  public:
    void Update() override;
};

}  // namespace pz
