/*
 * Shows one option, found by optionKey, and changes it by steps or by the pointer's place on a
 * track. The trigger's onAdjust and a released click go through Adjust, while Update follows a
 * press that began on the track and hands its position to SetFromPointer. Both ways redraw the
 * label and bar through Refresh and raise changeEvents only after a change. The flag dragging_
 * joins Update to OnPointerUp, so that a number set by the pointer is not stepped as well on
 * release.
 */
#include "ui/UIOptionControl.h"

#include <algorithm>
#include <cmath>

#include "core/GameOptions.h"
#include "platform/base/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/PointerEventTrigger.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace pz {

PZ_REFERENCES(UIOptionControl, UIButton, valueText, fill, track)

GameOptions* UIOptionControl::Options() const {
    return Context().Find<GameOptions>();
}

bool UIOptionControl::IsNumber() const {
    const GameOptions* options = Options();
    const GameOptions::Option* option = options ? options->Find(optionKey) : nullptr;
    return option != nullptr && option->IsNumber();
}

void UIOptionControl::SetupButton() {
    UIButton::SetupButton();
    if (auto* trigger = GetSceneObject().GetComponent<PointerEventTrigger>()) {
        const Ref<UIOptionControl> self(this);
        // The trigger keeps this callback, so it holds a reference and checks it on each call
        // instead of capturing the bare pointer.
        trigger->onAdjust = [self](int step) {
            if (UIOptionControl* control = self.Get()) {
                control->Adjust(step);
            }
        };
    }
    Refresh();
}

void UIOptionControl::Adjust(int step) {
    GameOptions* options = Options();
    const bool changed = options != nullptr && !isDisabled && options->Step(optionKey, step);
    // Also when the option went away: the row then says so.
    Refresh();
    if (changed) {
        Changed();
    }
}

void UIOptionControl::Changed() {
    // A copy: a handler may replace this screen.
    const std::vector<GameEvent*> events = changeEvents;
    for (GameEvent* gameEvent : events) {
        RaiseEvent(gameEvent);
    }
}

void UIOptionControl::OnPointerUp() {
    // Read before it is cleared: the test below still needs to know whether this press began on
    // the track.
    const bool pointerSetIt = dragging_;
    dragging_ = false;
    UIButton::OnPointerUp();
    // A number the pointer pressed on took its value from where it pressed.
    if (!isDisabled && !(pointerSetIt && IsNumber())) {
        Adjust(1);
    }
}

void UIOptionControl::Update() {
    const Input& input = GetEngine().GetInput();
    const RectTransform* rect = track.Get();
    if (rect == nullptr || !IsNumber() || isDisabled) {
        return;
    }
    if (input.PointerWentDown() && rect->ContainsScreenPoint(input.PointerPosition())) {
        dragging_ = true;
    }
    // The press itself counts too, so the value jumps to the pointer in the same frame, before any
    // drag.
    if (dragging_ && (input.PointerHeld() || input.PointerWentDown())) {
        SetFromPointer(input.PointerPosition().x);
    }
}

void UIOptionControl::SetFromPointer(float windowX) {
    GameOptions* options = Options();
    const GameOptions::Option* option = options ? options->Find(optionKey) : nullptr;
    const RectTransform* rect = track.Get();
    if (option == nullptr || rect == nullptr) {
        return;
    }
    const Rect area = rect->ScreenRect();
    // A drag past either end stays at that end's value, and a track without width counts as its
    // left end instead of dividing by zero.
    const float share = area.size.x > 0.0f
                            ? std::clamp((windowX - area.position.x) / area.size.x, 0.0f, 1.0f)
                            : 0.0f;
    const float span = static_cast<float>(option->highest - option->lowest);
    // Rounds to the nearest whole step: in a range of 50 to 150 with step 10, a share of 0.33
    // gives 3.3, so 3 steps and the value 80.
    const int steps =
        static_cast<int>(std::lround(share * span / static_cast<float>(option->step)));
    const int value = option->lowest + steps * option->step;
    // Runs every frame of a drag, so only a new value is stored and announced.
    if (value != options->Number(optionKey)) {
        options->Set(optionKey, std::to_string(value));
        Refresh();
        Changed();
    }
}

std::string UIOptionControl::ValueLabel() const {
    const GameOptions* options = Options();
    const GameOptions::Option* option = options ? options->Find(optionKey) : nullptr;
    if (option == nullptr) {
        return "";
    }
    const std::string& value = options->Get(optionKey);
    if (option->IsNumber()) {
        return value + " %";
    }
    // Languages are named in their own words, not in the current language.
    LocalizedString name = valueStrings;
    // The key is set on a copy, which leaves valueStrings as the template made it.
    name.SetKey(optionKey == GameOptions::LANGUAGE && value != GameOptions::SYSTEM_LANGUAGE
                    ? "language." + value
                    : "options.value." + value);
    return name.GetLocalizedString();
}

void UIOptionControl::Refresh() {
    if (UIText* shown = valueText.Get()) {
        shown->SetText(ValueLabel());
    }
    const GameOptions* options = Options();
    const GameOptions::Option* option = options ? options->Find(optionKey) : nullptr;
    if (UIImage* bar = fill.Get(); bar != nullptr && option != nullptr && option->IsNumber()) {
        const float span = static_cast<float>(option->highest - option->lowest);
        // A value of 80 between 50 and 150 fills 0.3 of the bar; a range of a single value shows
        // it full.
        bar->fillAmount =
            span > 0.0f ? static_cast<float>(options->Number(optionKey) - option->lowest) / span
                        : 1.0f;
    }
}

}  // namespace pz
