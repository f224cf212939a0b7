#include "ui/UIButton.h"

#include "core/GameEvent.h"
#include "platform/CloneMap.h"
#include "platform/PointerEventTrigger.h"
#include "platform/SceneObject.h"
#include "platform/UIImage.h"
#include "platform/UIText.h"

namespace pz {

namespace {

glm::vec4 WithAlpha(const glm::vec4& rgb, float alpha) {
    return {rgb.r, rgb.g, rgb.b, alpha};
}

void SetScale(Component& part, float scale) {
    part.GetTransform().SetLocalScale(glm::vec3(scale));
}

}  // namespace

void UIButton::Remap(const CloneMap& map) {
    Entity::Remap(map);
    map(image);
    map(icon);
    map(text);
}

void UIButton::SetupButton() {
    Entity::Init();
    // The trigger calls through a handle: a callback never outlives the button.
    auto& trigger = GetSceneObject().AddComponent<PointerEventTrigger>();
    const Ref<UIButton> self(this);
    trigger.onPointerEnter = [self] {
        if (UIButton* button = self.Get()) {
            button->OnPointerEnter();
        }
    };
    trigger.onPointerExit = [self] {
        if (UIButton* button = self.Get()) {
            button->OnPointerExit();
        }
    };
    trigger.onPointerDown = [self] {
        if (UIButton* button = self.Get()) {
            button->OnPointerDown();
        }
    };
    trigger.onPointerUp = [self] {
        if (UIButton* button = self.Get()) {
            button->OnPointerUp();
        }
    };
    trigger.isDisabled = [self] {
        const UIButton* button = self.Get();
        return button == nullptr || button->IsDisabled();
    };
    SetIsDisabled(false);
}

void UIButton::SetIsDisabled(bool disabled) {
    isDisabled = disabled;
    if (disabled) {
        if (UIImage* background = image.Get()) {
            background->SetColor(WithAlpha(inActiveColor, background->GetColor().a));
        }
        if (UIText* caption = text.Get()) {
            caption->SetColor(WithAlpha(inActiveColor, caption->GetColor().a));
        }
        return;
    }
    for (UIImage* part : Images()) {
        part->SetColor(WithAlpha(glm::vec4(1.0f), part->GetColor().a));
    }
    if (UIText* caption = text.Get()) {
        caption->SetColor(WithAlpha(glm::vec4(1.0f), caption->GetColor().a));
    }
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
