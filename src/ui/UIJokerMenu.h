#pragma once

#include "platform/scene/Ref.h"
#include "platform/ui/LocalizedString.h"
#include "ui/UIEntity.h"

namespace pz {

class UIText;

// Where joker cards are spent: its joker-building buttons choose the next
// building, and a cancel button returns to the game. It says how many cards
// the player holds, so that the prices mean something.
class UIJokerMenu : public UIEntity {
    PZ_ENTITY(UIJokerMenu)

  public:
    // Set on the template.
    Ref<UIText> heldText;
    LocalizedString heldLocalizedText;

    void Init() override;

    void VisitReferences(ReferenceVisitor& visitor) override;
};

}  // namespace pz
