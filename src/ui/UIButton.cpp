#include "ui/UIButton.h"

#include "core/GameEvent.h"
#include "core/SharedGameData.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/PointerEventTrigger.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace pz {

PZ_REFERENCES(UIButton, Entity, image, icon, edge, text)

void UIButton::SetupButton() {
    Entity::Init();
    // The trigger calls through a handle: a callback never outlives the button.
    auto& trigger = GetSceneObject().AddComponent<PointerEventTrigger>();
    const Ref<UIButton> self(this);
    const auto call = [self](void (UIButton::*reaction)()) {
        return [self, reaction] {
            if (UIButton* button = self.Get()) {
                (button->*reaction)();
            }
        };
    };
    trigger.onPointerEnter = call(&UIButton::OnPointerEnter);
    trigger.onPointerExit = call(&UIButton::OnPointerExit);
    trigger.onPointerDown = call(&UIButton::OnPointerDown);
    trigger.onPointerUp = call(&UIButton::OnPointerUp);
    trigger.isDisabled = [self] {
        const UIButton* button = self.Get();
        return button == nullptr || button->IsDisabled();
    };
    if (const UIImage* slab = edge.Get()) {
        edgeColor_ = slab->GetColor();
    }
    SetIsDisabled(false);
}

bool UIButton::IsResponsive() const {
    return !isDisabled &&
           (sharedGameData == nullptr || sharedGameData->gameAction != GameAction::Busy);
}

void UIButton::ShowEdge(bool disabled) {
    Tint(edge, disabled ? disabledEdgeColor : edgeColor_);
}

void UIButton::SetIsDisabled(bool disabled) {
    isDisabled = disabled;
    const glm::vec4 tint = disabled ? inActiveColor : glm::vec4(1.0f);
    Tint(image, tint);
    // Greying leaves the icon as it is; enabling whitens it with the rest.
    if (!disabled) {
        Tint(icon, tint);
    }
    Tint(text, tint);
    ShowEdge(disabled);
    shownResponsive_ = IsResponsive();
    SetSunk(false);
}

// The game's state changes without the pointer moving: a button under it
// takes on or drops its look then.
void UIButton::Update() {
    if (IsResponsive() != shownResponsive_) {
        ShowLook();
    }
}

void UIButton::ShowLook() {
    const bool responsive = IsResponsive();
    shownResponsive_ = responsive;
    SetSunk(responsive && pressed_);
    if (isDisabled) {
        return;  // keeps the grey SetIsDisabled gave it
    }
    const glm::vec4 face = !responsive ? glm::vec4(1.0f)
                           : pressed_  ? pressedColor
                           : hovered_  ? selectedColor
                                       : glm::vec4(1.0f);
    Tint(image, face);
    Tint(text, responsive && (hovered_ || pressed_) ? selectedColor : glm::vec4(1.0f));
}

// The face moves, with what stands on it, towards the edge below: the
// button stays whole, only pushed in.
void UIButton::SetSunk(bool sunk) {
    if (sunk == sunk_) {
        return;
    }
    sunk_ = sunk;
    if (UIImage* face = image.Get()) {
        if (auto* rect = face->GetSceneObject().GetComponent<RectTransform>()) {
            rect->anchoredPosition.y += sunk ? -PRESSED_SINK : PRESSED_SINK;
        }
    }
}

void UIButton::OnPointerEnter() {
    hovered_ = true;
    ShowLook();
}

void UIButton::OnPointerExit() {
    hovered_ = false;
    ShowLook();
}

void UIButton::OnPointerDown() {
    if (isDisabled) {
        return;
    }
    pressed_ = true;
    ShowLook();
    GameEventManager* manager = EventManager();
    if (manager != nullptr && IsResponsive()) {
        RaiseEvent(manager->OnEnterButton);
    }
}

void UIButton::OnPointerUp() {
    pressed_ = false;
    ShowLook();
    if (isDisabled) {
        return;
    }
    // A copy: a handler may reconfigure this button while the loop runs.
    const std::vector<GameEvent*> events = clickEvents;
    for (GameEvent* gameEvent : events) {
        RaiseEvent(gameEvent);
    }
}

void UIButton::ChangeText(std::string newText) {
    if (UIText* caption = text.Get()) {
        caption->SetText(std::move(newText));
    }
}

}  // namespace pz
