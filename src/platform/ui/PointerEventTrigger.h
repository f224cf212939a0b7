#pragma once

#include <functional>

#include "platform/scene/Component.h"

namespace pz {

// Pointer callbacks of an interface element, called by the UiSystem at the
// start of a frame, before the updates. The element takes the pointer through
// its own raycast-target image or text or any such graphic in its subtree
// that has no trigger of its own (the nearest trigger up the tree gets the
// events).
//   enter/exit: the pointer came over the element or left it (also when
//     something else came in between, or the element stopped taking it);
//   down: the primary button went down over it;
//   up: the button went up again, wherever the pointer then is, sent to the
//     element that got the down;
//   click: after that up, when the pointer is still over the same element.
// A copy (template clone) copies the callbacks as they are.
class PointerEventTrigger : public Component {
    PZ_COMPONENT(PointerEventTrigger)

  public:
    std::function<void()> onPointerEnter;
    std::function<void()> onPointerExit;
    std::function<void()> onPointerDown;
    std::function<void()> onPointerUp;
    std::function<void()> onPointerClick;
    // Whether the element turns its clicks away for now (a greyed-out
    // button): it still gets the pointer's calls, but the keyboard focus
    // passes it by. Unset: never.
    std::function<bool()> isDisabled;
    // Set on a slider or a choice: while the element has the keyboard focus,
    // Left and Right call it with -1 and +1 instead of moving the focus.
    std::function<void(int step)> onAdjust;
};

// Calls one of the trigger's callbacks, if the trigger is still there. The
// callback is copied before the call: it may replace itself or destroy its
// trigger.
inline void CallPointerEvent(const Ref<PointerEventTrigger>& target,
                             std::function<void()> PointerEventTrigger::*callback) {
    if (PointerEventTrigger* trigger = target.Get()) {
        const std::function<void()> fn = trigger->*callback;
        if (fn) {
            fn();
        }
    }
}

}  // namespace pz
