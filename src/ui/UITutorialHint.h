#pragma once

#include "ui/UIEntity.h"

namespace pz {

// Offers the tutorial before the first game; its two buttons answer it with
// OnTutorialHintYes and OnTutorialHintNo, which the game flow handles.
class UITutorialHint : public UIEntity {
    PZ_ENTITY(UITutorialHint)
};

}  // namespace pz
