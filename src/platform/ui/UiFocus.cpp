/*
 * Moves a keyboard focus through the pointer triggers on screen and turns key presses into the
 * pointer calls they already handle. BeginFrame comes before Update in a frame: it sends the up
 * and click of the press an earlier Update began. Update then checks the focus against the current
 * targets, adjusts, moves and presses, in that order. The focused trigger and the one awaiting its
 * release are held apart, so the focus can move on while a press is still open.
 */
#include "platform/ui/UiFocus.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

#include "platform/base/Input.h"
#include "platform/ui/PointerEventTrigger.h"

namespace pz {

namespace {

constexpr std::array<std::string_view, 3> kActivateKeys{"Return", "Keypad Enter", "Space"};

struct ArrowKey {
    std::string_view name;
    // -1 goes back and +1 forward in reading order, so Up and Left do the same when moving.
    int step;
    bool horizontal;
};
constexpr std::array<ArrowKey, 4> kArrowKeys{
    {{"Up", -1, false}, {"Left", -1, true}, {"Down", 1, false}, {"Right", 1, true}}};

bool AnyKey(const Input& input, auto names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view name) { return input.KeyWentDown(std::string(name)); });
}

// The target's trigger must not be null. Without an isDisabled callback it counts as enabled.
bool IsDisabled(const UiFocus::Target& target) {
    const PointerEventTrigger& trigger = *target.trigger;
    return trigger.isDisabled && trigger.isDisabled();
}

}  // namespace

bool UiFocus::HasFocus() const {
    return focused_.Get() != nullptr;
}

void UiFocus::Focus(PointerEventTrigger& trigger) {
    focused_ = &trigger;
}

PointerEventTrigger* UiFocus::Focused() const {
    return focused_.Get();
}

void UiFocus::BeginFrame(const Input& input) {
    // Comes first so that an open press gets its up call even in a frame where the pointer takes
    // over.
    FinishPress();
    if (input.PointerMoved()) {
        Clear();
    }
}

// True while there is a focus to check or a key that would move one; otherwise Update has nothing
// to work on.
bool UiFocus::WantsTargets(const Input& input) const {
    return HasFocus() || !Steps(input).empty();
}

void UiFocus::Update(const Input& input, std::vector<Target> targets) {
    SortReadingOrder(targets);
    const bool stillThere = std::any_of(targets.begin(), targets.end(), [&](const Target& t) {
        return t.trigger == focused_.Get();
    });
    if (!stillThere) {
        Clear();
    }
    // Read before Adjust, whose callback may change or destroy the focused element: Left or Right
    // would then no longer be held back and would move the focus in the same frame.
    const std::vector<int> steps = Steps(input);
    Adjust(input);
    for (const int step : steps) {
        Move(targets, step);
    }
    // Comes after the moves, so Tab and Return in the same frame press the newly focused element.
    if (HasFocus() && AnyKey(input, kActivateKeys)) {
        Press();
    }
}

bool UiFocus::FocusAdjusts() const {
    const PointerEventTrigger* trigger = focused_.Get();
    return arrows_ && trigger != nullptr && trigger->onAdjust;
}

void UiFocus::Adjust(const Input& input) {
    // Left and Right going down together cancel out.
    const int step = (input.KeyWentDown("Right") ? 1 : 0) - (input.KeyWentDown("Left") ? 1 : 0);
    if (step == 0 || !FocusAdjusts()) {
        return;
    }
    // A copy: the callback may replace itself or destroy its element.
    const std::function<void(int)> adjust = focused_.Get()->onAdjust;
    adjust(step);
}

// One entry for each key that went down, so Tab and Down in one frame move two places. Left and
// Right are left out while the focused element uses them to adjust.
std::vector<int> UiFocus::Steps(const Input& input) const {
    std::vector<int> steps;
    if (input.KeyWentDown("Tab")) {
        steps.push_back(input.ShiftHeld() ? -1 : 1);
    }
    if (arrows_) {
        for (const ArrowKey& key : kArrowKeys) {
            if (key.horizontal && FocusAdjusts()) {
                continue;
            }
            if (input.KeyWentDown(std::string(key.name))) {
                steps.push_back(key.step);
            }
        }
    }
    return steps;
}

void UiFocus::Move(const std::vector<Target>& ordered, int step) {
    const auto count = static_cast<int>(ordered.size());
    const auto at = std::find_if(ordered.begin(), ordered.end(),
                                 [&](const Target& t) { return t.trigger == focused_.Get(); });
    // Without a focus, from just outside the end the step comes in from.
    int index = static_cast<int>(at - ordered.begin());
    if (at == ordered.end()) {
        // With four targets a forward step starts at -1 and lands on 0, a backward one starts at 4
        // and lands on 3.
        index = step > 0 ? -1 : count;
    }
    // At most one full round, whose last try is the focused element itself, so it keeps the focus
    // when it is the only enabled one. An empty list skips the loop and with it the division by
    // zero.
    for (int tried = 0; tried < count; ++tried) {
        // C++ keeps the sign in %, hence the added count: from 0 a step of -1 among four gives -1,
        // then 3.
        index = ((index + step) % count + count) % count;
        const Target& target = ordered[static_cast<std::size_t>(index)];
        if (!IsDisabled(target)) {
            focused_ = target.trigger;
            return;
        }
    }
    Clear();  // nothing can take it
}

void UiFocus::Press() {
    // A press still in flight is finished first, so down and up always pair.
    FinishPress();
    // Remembered before the call, so the up goes to this element even if its down callback moves
    // the focus.
    releasing_ = focused_;
    CallPointerEvent(releasing_, &PointerEventTrigger::onPointerDown);
}

void UiFocus::FinishPress() {
    const Ref<PointerEventTrigger> released = releasing_;
    if (!released) {
        return;
    }
    // Emptied before the callbacks run, so one that leads back here finds no press and cannot send
    // a second up.
    releasing_.Reset();
    CallPointerEvent(released, &PointerEventTrigger::onPointerUp);
    // As with the pointer: a click only on an element that can still take one.
    if (PointerEventTrigger* trigger = released.Get(); trigger && trigger->IsActiveAndEnabled()) {
        CallPointerEvent(released, &PointerEventTrigger::onPointerClick);
    }
}

// Sorts by height first, then cuts the list into rows and sorts each by x. Stable sorting keeps
// the given order for equal positions.
void UiFocus::SortReadingOrder(std::vector<Target>& targets) {
    std::stable_sort(targets.begin(), targets.end(),
                     [](const Target& a, const Target& b) { return a.centre.y < b.centre.y; });
    auto rowStart = targets.begin();
    while (rowStart != targets.end()) {
        // A row reaches down to the lower edge of its first target: with centre 100 and height 40
        // it ends at 120, so a centre at 115 joins it and one at 130 starts the next. Heights must
        // not be negative, or the row would be empty and the loop would not advance.
        const float rowEnd = rowStart->centre.y + rowStart->size.y * 0.5f;
        auto next = std::find_if(rowStart, targets.end(),
                                 [&](const Target& t) { return t.centre.y > rowEnd; });
        std::stable_sort(rowStart, next,
                         [](const Target& a, const Target& b) { return a.centre.x < b.centre.x; });
        rowStart = next;
    }
}

}  // namespace pz
