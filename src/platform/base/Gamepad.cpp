/*
 * Turns controller events into key presses in two stages. Apply runs per event and records what is
 * held, what went down and where the stick is; Step runs per frame, reads that state, presses keys
 * on the Input and clears the recorded presses. Directions go through a small repeat timer kept in
 * repeating_ and nextRepeat_, while the other buttons press their key once per push.
 */
#include "platform/base/Gamepad.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Input.h"

namespace pz {

void Gamepad::Apply(const GamepadEvent& event) {
    switch (event.kind) {
        case GamepadEvent::Kind::Button: {
            const std::size_t i = Index(event.button);
            // Only the change from up to down is a press, so a second down event for a held button
            // adds nothing.
            if (event.down && !held_[i]) {
                pressed_[i] = true;
            }
            held_[i] = event.down;
            break;
        }
        case GamepadEvent::Kind::Stick:
            stickX_ = event.x;
            stickY_ = event.y;
            break;
        case GamepadEvent::Kind::Gone:
            // Unplugged: nothing stays held, but a press it made still counts.
            held_ = {};
            stickX_ = 0.0f;
            stickY_ = 0.0f;
            break;
    }
}

Gamepad::Direction Gamepad::HeldDirection() const {
    // The d-pad goes before the stick, and with two of its buttons held the first in this order
    // wins.
    if (held_[Index(GamepadButton::Up)]) {
        return Direction::Up;
    }
    if (held_[Index(GamepadButton::Down)]) {
        return Direction::Down;
    }
    if (held_[Index(GamepadButton::Left)]) {
        return Direction::Left;
    }
    if (held_[Index(GamepadButton::Right)]) {
        return Direction::Right;
    }
    // The stick points along its larger axis, once out of the dead zone.
    const float ax = std::abs(stickX_);
    const float ay = std::abs(stickY_);
    if (std::max(ax, ay) < kDeadZone) {
        return Direction::None;
    }
    if (ax > ay) {
        return stickX_ > 0.0f ? Direction::Right : Direction::Left;
    }
    return stickY_ > 0.0f ? Direction::Down : Direction::Up;
}

const char* Gamepad::KeyFor(Direction direction) {
    switch (direction) {
        case Direction::Up:
            return "Up";
        case Direction::Down:
            return "Down";
        case Direction::Left:
            return "Left";
        case Direction::Right:
            return "Right";
        case Direction::None:
            break;
    }
    return "";
}

void Gamepad::Step(double time, Input& input) {
    bool used = false;
    auto press = [&](const char* key) {
        input.PressKey(key);
        used = true;
    };
    if (pressed_[Index(GamepadButton::A)]) {
        press("Return");
    }
    if (pressed_[Index(GamepadButton::B)] || pressed_[Index(GamepadButton::Start)]) {
        press("Escape");
    }
    if (pressed_[Index(GamepadButton::Back)]) {
        press("F1");
    }

    const Direction held = HeldDirection();
    // A new direction presses at once and restarts the delay; a release also lands here, storing
    // None so that the same direction can press again later.
    if (held != repeating_) {
        repeating_ = held;
        nextRepeat_ = time + kRepeatDelay;
        if (held != Direction::None) {
            press(KeyFor(held));
        }
    } else if (held != Direction::None && time >= nextRepeat_) {
        press(KeyFor(held));
        // Counted from the time the repeat was due, not from this frame, so late frames don't slow
        // the rate: due at 1.40 and served at 1.41, the next is due at 1.52.
        nextRepeat_ += kRepeatInterval;
        if (nextRepeat_ <= time) {
            nextRepeat_ = time + kRepeatInterval;  // a long frame repeats once, not in a burst
        }
    } else if (held == Direction::None) {
        // A d-pad tap released before this step: still one step.
        for (const GamepadButton button :
             {GamepadButton::Up, GamepadButton::Down, GamepadButton::Left, GamepadButton::Right}) {
            if (pressed_[Index(button)]) {
                // Relies on both enums listing Up, Down, Left, Right in the same order, with None
                // first in Direction: Left is button 6, so 6 - 4 + 1 gives 3, Direction::Left.
                press(KeyFor(static_cast<Direction>(Index(button) - Index(GamepadButton::Up) + 1)));
                break;
            }
        }
    }
    pressed_ = {};
    if (used) {
        input.SetLastDevice(InputDevice::Gamepad);
    }
}

}  // namespace pz
