#pragma once

#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"
#include "ui/UIEntity.h"

namespace pz {

class UIButton;

// Asked before a new game would replace a saved one: its Cancel button
// (OnNewGameCancel) keeps the saved city, its Start button (OnNewGameStart)
// starts over. Cancel takes the keyboard focus once the question is shown,
// so that Return never throws a city away by accident.
class UINewGameQuestion : public UIEntity {
    PZ_ENTITY(UINewGameQuestion)

  public:
    // Set on the template.
    Ref<UIButton> cancelButton;

    Process Show(float delay) override;

    void VisitReferences(ReferenceVisitor& visitor) override;
};

}  // namespace pz
