#pragma once

#include "ui/UIEntity.h"

namespace pz {

// Where joker cards are spent: its joker-building buttons choose the next
// building, and a cancel button returns to the game.
class UIJokerMenu : public UIEntity {
    PZ_ENTITY(UIJokerMenu)
};

}  // namespace pz
