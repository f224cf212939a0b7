#include "ui/UIButtonJokerBuilding.h"

#include "core/GameEventManager.h"
#include "core/SharedGameData.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace pz {

PZ_REFERENCES(UIButtonJokerBuilding, UIButton, jokerIcon)

int UIButtonJokerBuilding::HeldJokerCards() const {
    return sharedGameData != nullptr ? sharedGameData->currentJokerCards : 0;
}

void UIButtonJokerBuilding::SetupButton() {
    UIButton::SetupButton();
    SetIsDisabled(numberJokerCards > HeldJokerCards());
}

void UIButtonJokerBuilding::SetIsDisabled(bool disabled) {
    isDisabled = disabled;
    const glm::vec4 tint = disabled ? inActiveColor : glm::vec4(1.0f);
    Tint(image, tint);
    Tint(text, tint);
    Tint(jokerIcon, tint);
    ShowEdge(disabled);
    if (UIImage* symbol = icon.Get()) {
        symbol->sprite = disabled ? diabledIcon : enabledIcon;
    }
}

void UIButtonJokerBuilding::OnPointerUp() {
    // The menu's buttons still take clicks while it fades out after a
    // purchase: a choice counts only while the joker menu is the game's
    // state, so those buy nothing, and no click spends cards not held.
    const bool menuOpen =
        sharedGameData != nullptr && sharedGameData->gameAction == GameAction::JokerMenu;
    if (isDisabled || !menuOpen || numberJokerCards > HeldJokerCards()) {
        return;
    }
    if (GameEventManager* manager = EventManager()) {
        manager->eventArgs = std::vector<EventArg>{EventArg(blockType)};
    }
    if (sharedGameData != nullptr) {
        sharedGameData->currentJokerCards -= numberJokerCards;
    }
    UIButton::OnPointerUp();
}

}  // namespace pz
