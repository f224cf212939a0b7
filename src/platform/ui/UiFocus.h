#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/Ref.h"

namespace pz {

class Input;
class PointerEventTrigger;

// Keyboard focus among the interface's focusable elements, owned by the
// UiSystem, which hands it the elements a click could reach this frame.
//   Tab / Shift+Tab, and the arrow keys while arrow navigation is on
//   (Up/Left back, Down/Right on), move the focus in reading order: top to
//   bottom, then left to right, wrapping around. Without a focus, a step on
//   starts at the first element and a step back at the last. A step passes
//   over disabled elements (PointerEventTrigger::isDisabled); one that
//   becomes disabled under the focus keeps it until the next step.
//   Return, "Keypad Enter" or Space press the focused element the way a
//   click does: pointer-down at once, pointer-up and click on the next frame.
//   On an element with an onAdjust callback (a slider, a choice), Left and
//   Right call it with -1 and +1 and leave the focus where it is.
//   A pointer movement drops the focus, and so does the element going away.
class UiFocus {
  public:
    // An element a click at its centre would reach, in window pixels.
    struct Target {
        PointerEventTrigger* trigger = nullptr;
        glm::vec2 centre{0.0f};
        glm::vec2 size{0.0f};
    };

    // Every frame first: finishes last frame's keyboard press (up, then
    // click) and drops the focus when the pointer moved.
    void BeginFrame(const Input& input);
    // Whether this frame needs the targets: a focus to check, or a focus key.
    bool WantsTargets(const Input& input) const;
    // Checks the focus against the targets (any order) and follows the keys.
    void Update(const Input& input, std::vector<Target> targets);

    bool HasFocus() const;
    PointerEventTrigger* Focused() const;
    void Clear() { focused_.Reset(); }
    // Puts the focus on `trigger` (a dialog's safe answer); it stays while
    // the element can be reached, as one reached by the keys does.
    void Focus(PointerEventTrigger& trigger);
    void SetArrowNavigation(bool on) { arrows_ = on; }
    bool ArrowNavigation() const { return arrows_; }

    // Reading order: rows by centre (an element whose centre lies within the
    // upper half-height of a row's first element joins that row), each row
    // left to right.
    static void SortReadingOrder(std::vector<Target>& targets);

  private:
    // +1 / -1 per navigation key this frame, in a fixed key order.
    std::vector<int> Steps(const Input& input) const;
    bool FocusAdjusts() const;
    void Adjust(const Input& input);
    void Move(const std::vector<Target>& ordered, int step);
    void Press();
    void FinishPress();

    Ref<PointerEventTrigger> focused_;
    Ref<PointerEventTrigger> releasing_;  // pressed by key last frame
    bool arrows_ = true;
};

}  // namespace pz
