/*
 * Collects pointer and key changes for one frame. EndFrame clears the edges and key presses but
 * leaves position, held state and last device, so readers must run before it.
 */
#include "platform/base/Input.h"

namespace pz {

void Input::MovePointer(const glm::vec2& position) {
    // Staying at the same position is no move.
    if (position != pointer_) {
        pointerMoved_ = true;
    }
    pointer_ = position;
    pointerInside_ = true;
}

void Input::LeavePointer() {
    if (pointerInside_) {
        pointerMoved_ = true;
    }
    pointer_ = kNowhere;
    pointerInside_ = false;
}

void Input::PressPointer() {
    pointerWentDown_ = true;
    pointerHeld_ = true;
}

void Input::ReleasePointer() {
    pointerWentUp_ = true;
    pointerHeld_ = false;
}

void Input::EndFrame() {
    pointerWentDown_ = false;
    pointerWentUp_ = false;
    pointerMoved_ = false;
    focusLost_ = false;
    keysDown_.clear();
    positionsDown_.clear();
}

}  // namespace pz
