#include "ui/UIJokerMenu.h"

#include <string>

#include "core/SharedGameData.h"
#include "platform/ui/UIText.h"

namespace pz {

PZ_REFERENCES(UIJokerMenu, UIEntity, heldText)

// The menu is made fresh for every showing, and the cards held change only
// by a purchase, which closes it: the number is read once.
void UIJokerMenu::Init() {
    UIEntity::Init();
    if (UIText* text = heldText.Get()) {
        const int held = sharedGameData != nullptr ? sharedGameData->currentJokerCards : 0;
        text->SetText(heldLocalizedText.GetFormatted({heldLocalizedText.FormatNumber(held)}));
    }
}

}  // namespace pz
