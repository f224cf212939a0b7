/*
 * Keeps the option rows current by comparing the shown text with the value label on each update
 * and refreshing only rows that differ.
 */
#include "ui/UIOptions.h"

#include "platform/ui/UIText.h"
#include "ui/UIOptionControl.h"

namespace pz {

void UIOptions::Update() {
    for (const Ref<UIButton>& button : buttons) {
        auto* control = dynamic_cast<UIOptionControl*>(button.Get());
        const UIText* shown = control != nullptr ? control->valueText.Get() : nullptr;
        if (shown != nullptr && shown->GetText() != control->ValueLabel()) {
            control->Refresh();
        }
    }
}

}  // namespace pz
