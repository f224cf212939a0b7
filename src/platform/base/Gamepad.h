#pragma once

#include <array>
#include <cstddef>

namespace pz {

class Input;

enum class GamepadButton { A, B, Start, Back, Up, Down, Left, Right };

// One change a controller reported: a button went down or up, or the left
// stick moved (each axis -1 to 1, x right, y down).
struct GamepadEvent {
    enum class Kind { Button, Stick, Gone };
    Kind kind = Kind::Button;
    GamepadButton button = GamepadButton::A;
    bool down = false;
    float x = 0.0f;
    float y = 0.0f;
};

// The controllers' state between frames, turned into the keys the buttons
// stand for, so that every reader of keys serves a controller too: the
// d-pad and the left stick press the arrow keys (a direction held repeats
// them like a held key, on the game's clock), A presses Return (build, or
// press the highlighted button), B and Start press Escape (back out, pause),
// Back (View, Select) presses F1 (the key help).
// A press and its release between two frames still count as one press.
class Gamepad {
  public:
    // Stick deflections below this count as the stick at rest.
    static constexpr float kDeadZone = 0.4f;
    static constexpr double kRepeatDelay = 0.4;      // seconds held before the first repeat
    static constexpr double kRepeatInterval = 0.12;  // seconds between repeats

    void Apply(const GamepadEvent& event);
    // This frame's presses, at game time `time`, go into `input`; marks the
    // controller as the device last used when it pressed anything.
    void Step(double time, Input& input);

  private:
    static constexpr std::size_t kButtons = 8;
    enum class Direction { None, Up, Down, Left, Right };

    static std::size_t Index(GamepadButton button) { return static_cast<std::size_t>(button); }
    Direction HeldDirection() const;
    static const char* KeyFor(Direction direction);

    std::array<bool, kButtons> held_{};
    std::array<bool, kButtons> pressed_{};  // went down since the last step
    float stickX_ = 0.0f;
    float stickY_ = 0.0f;
    Direction repeating_ = Direction::None;
    double nextRepeat_ = 0.0;
};

}  // namespace pz
