#include "ui/UIButton.h"

#include "core/GameEvent.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/PointerEventTrigger.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace pz {

namespace {

void SetScale(Component& part, float scale) {
    part.GetTransform().SetLocalScale(glm::vec3(scale));
}

}  // namespace

PZ_REFERENCES(UIButton, Entity, image, icon, text)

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
    SetIsDisabled(false);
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
}

void UIButton::OnPointerEnter() {
    if (!isDisabled) {
        SetPartsColor(selectedColor);
    }
}

void UIButton::OnPointerExit() {
    if (!isDisabled) {
        SetPartsColor(glm::vec4(1.0f));
    }
}

void UIButton::OnPointerDown() {
    if (isDisabled) {
        return;
    }
    SetPartsColor(selectedColor);
    SetPartsScale(PRESSED_SCALE);
    if (GameEventManager* manager = EventManager()) {
        RaiseEvent(manager->OnEnterButton);
    }
}

void UIButton::OnPointerUp() {
    if (isDisabled) {
        return;
    }
    SetPartsScale(1.0f);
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

std::vector<UIImage*> UIButton::Images() const {
    std::vector<UIImage*> parts;
    for (const Ref<UIImage>& part : {image, icon}) {
        if (UIImage* present = part.Get()) {
            parts.push_back(present);
        }
    }
    return parts;
}

void UIButton::SetPartsColor(const glm::vec4& color) {
    for (UIImage* part : Images()) {
        part->SetColor(color);
    }
    if (UIText* caption = text.Get()) {
        caption->SetColor(color);
    }
}

void UIButton::SetPartsScale(float scale) {
    for (UIImage* part : Images()) {
        SetScale(*part, scale);
    }
    if (UIText* caption = text.Get()) {
        SetScale(*caption, scale);
    }
}

}  // namespace pz
