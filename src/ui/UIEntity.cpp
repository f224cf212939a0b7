#include "ui/UIEntity.h"

#include "platform/ui/CanvasGroup.h"
#include "ui/UIButton.h"

namespace pz {

PZ_REFERENCES(UIEntity, Entity, buttons, canvasGroup)

namespace {
// As the scheduler's: a float duration would otherwise end a frame late.
constexpr double kDelaySlack = 1e-6;
}  // namespace

CanvasGroup* UIEntity::GetCanvasGroup() const {
    return canvasGroup.Get();
}

void UIEntity::Init() {
    Entity::Init();
    canvasGroup = GetSceneObject().GetComponent<CanvasGroup>();
    if (CanvasGroup* group = canvasGroup.Get()) {
        group->alpha = 0.0f;
        group->interactable = false;
    } else {
        Logger::Log("screen \"" + GetSceneObject().Name() + "\" has no canvas group",
                    LogLevel::ERROR);
    }
    for (const Ref<UIButton>& entry : buttons) {
        if (UIButton* button = entry.Get()) {
            button->SetupButton();
        }
    }
}

void UIEntity::SetAlpha(float alpha) const {
    if (CanvasGroup* group = canvasGroup.Get()) {
        group->alpha = alpha;
    }
}

// The fades belong to the UI root, not to the screen, so that a hide can
// finish after destroying its screen. A screen destroyed by anything else
// while it fades simply ends the fade: `self` tells, without touching it.
Process UIEntity::Show(float delay) {
    const Ref<UIEntity> self(this);
    co_await Fade(delay, 0.0f, 1.0f);
    if (!self) {
        co_return;
    }
    if (CanvasGroup* group = canvasGroup.Get()) {
        group->interactable = true;
    }
}

Process UIEntity::Hide(float delay) {
    const Ref<UIEntity> self(this);
    co_await Fade(delay, 1.0f, 0.0f);
    if (!self) {
        co_return;
    }
    GetEngine().GetScene().Destroy(GetSceneObject());
}

Process UIEntity::Fade(float delay, float from, float to) {
    const Ref<UIEntity> self(this);
    // Frame by frame, ending on the frame WaitSeconds would end it.
    const double end = GetEngine().Time() + delay;
    do {
        co_await NextFrame{};
        if (!self) {
            co_return;
        }
    } while (!skipDelay_ && GetEngine().Time() + kDelaySlack < end);
    float t = 0.0f;
    while (t < 1.0f) {
        SetAlpha(from + (to - from) * t);
        t += GetEngine().DeltaTime() * FADE_SPEED;
        co_await NextFrame{};
        if (!self) {
            co_return;
        }
    }
    SetAlpha(to);
}

}  // namespace pz
