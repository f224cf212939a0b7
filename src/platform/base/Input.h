#pragma once

#include <set>
#include <string>

#include <glm/glm.hpp>

namespace pz {

// What the player used last, so that help texts name its keys or buttons.
enum class InputDevice { KeyboardMouse, Gamepad };

// What the player did this frame. A backend (the window, or the script
// runner in headless mode) feeds it before the frame; the engine clears the
// "went down" edges after the frame.
class Input {
  public:
    bool PointerWentDown() const { return pointerWentDown_; }
    bool PointerWentUp() const { return pointerWentUp_; }
    bool PointerHeld() const { return pointerHeld_; }
    const glm::vec2& PointerPosition() const { return pointer_; }  // window pixels, top left
    bool PointerMoved() const { return pointerMoved_; }
    // False before the pointer was first seen and while it is outside the
    // window: nothing is under it then.
    bool PointerInside() const { return pointerInside_; }
    // By the key's name, which follows the keyboard layout ("Return", "Up", "Z").
    bool KeyWentDown(const std::string& name) const { return keysDown_.count(name) != 0; }
    // By the key's physical place, named by the key a US keyboard has there
    // (SDL scancode names): "W" is the key left of E on any layout, which
    // says Z on AZERTY.
    bool KeyAtWentDown(const std::string& position) const {
        return positionsDown_.count(position) != 0;
    }
    bool EscapeWentDown() const { return KeyWentDown("Escape"); }
    bool AnyKeyWentDown() const { return !keysDown_.empty() || !positionsDown_.empty(); }
    bool ShiftHeld() const { return shiftHeld_; }
    // The window lost the keyboard to another one this frame.
    bool FocusLost() const { return focusLost_; }
    bool CtrlHeld() const { return ctrlHeld_; }
    // Set by whoever feeds the input from a real device (the window, the
    // script runner, the controllers); kept across frames.
    InputDevice LastDevice() const { return lastDevice_; }
    void SetLastDevice(InputDevice device) { lastDevice_ = device; }

    void MovePointer(const glm::vec2& position);
    // The pointer left the window: it is over nothing until it moves again.
    void LeavePointer();
    void PressPointer();
    void ReleasePointer();
    void PressKey(const std::string& name) { keysDown_.insert(name); }
    void PressKeyAt(const std::string& position) { positionsDown_.insert(position); }
    void SetShiftHeld(bool held) { shiftHeld_ = held; }
    void LoseFocus() { focusLost_ = true; }
    void SetCtrlHeld(bool held) { ctrlHeld_ = held; }
    void EndFrame();

  private:
    static constexpr glm::vec2 kNowhere{-1.0f, -1.0f};
    glm::vec2 pointer_ = kNowhere;
    bool pointerInside_ = false;
    bool pointerWentDown_ = false;
    bool pointerWentUp_ = false;
    bool pointerHeld_ = false;
    bool pointerMoved_ = false;
    bool shiftHeld_ = false;
    bool focusLost_ = false;
    bool ctrlHeld_ = false;
    InputDevice lastDevice_ = InputDevice::KeyboardMouse;
    std::set<std::string> keysDown_;
    std::set<std::string> positionsDown_;
};

}  // namespace pz
