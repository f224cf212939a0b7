#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/base/Gamepad.h"

struct _SDL_GameController;
union SDL_Event;

namespace pz {

// The controllers plugged in, opened through SDL's game controller layer
// (which maps every known pad, the Steam Deck's too, to one button layout):
// those present at start and those plugged in later, closed when unplugged.
// Holds SDL's game controller subsystem while it lives; needs no window.
class GamepadDevices {
  public:
    GamepadDevices();
    ~GamepadDevices();
    GamepadDevices(const GamepadDevices&) = delete;
    GamepadDevices& operator=(const GamepadDevices&) = delete;

    // False when SDL could not start its controller support (the game plays
    // on without it).
    bool Available() const { return available_; }
    std::size_t OpenCount() const { return open_.size(); }

    // Takes the controller events out of the event stream: returns whether
    // `event` was one, and adds what it means to `out`.
    bool Handle(const SDL_Event& event, std::vector<GamepadEvent>& out);

  private:
    struct ControllerCloser {
        void operator()(_SDL_GameController* controller) const;
    };
    void Open(int deviceIndex);
    void StickMoved(int instance, std::vector<GamepadEvent>& out);

    bool available_ = false;
    // By joystick instance id, which SDL's events carry.
    std::map<int, std::unique_ptr<_SDL_GameController, ControllerCloser>> open_;
};

}  // namespace pz
