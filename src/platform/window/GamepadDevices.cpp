/*
 * Turns SDL's controller events into GamepadEvents and keeps the attached controllers open for as
 * long as they are plugged in. Handle is the entry point: an added device is opened and stored by
 * instance id, a removed one is closed, and buttons and the left stick become events in the
 * caller's list. The constructor starts SDL's controller subsystem, and the destructor closes the
 * controllers before giving it back.
 */
#include "platform/window/GamepadDevices.h"

#include <optional>

#include <SDL.h>

namespace pz {

namespace {

// Buttons outside this list give nullopt; Handle still consumes their events but reports nothing.
std::optional<GamepadButton> ButtonFor(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::Right;
        default:
            return std::nullopt;
    }
}

// Full deflection, 32767, gives 1. The negative end reaches one step further: -32768 gives about
// -1.00003.
float AxisValue(Sint16 raw) {
    return static_cast<float>(raw) / 32767.0f;
}

}  // namespace

void GamepadDevices::ControllerCloser::operator()(_SDL_GameController* controller) const {
    SDL_GameControllerClose(controller);
}

GamepadDevices::GamepadDevices() {
    available_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // The controllers present at start arrive as "added" events too.
}

GamepadDevices::~GamepadDevices() {
    // Closing needs the subsystem, so the map is emptied first instead of being left to member
    // destruction, which runs after this body.
    open_.clear();
    // Only a successful start is paired with a quit; SDL counts these per subsystem.
    if (available_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

void GamepadDevices::Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) {
        return;  // a joystick SDL has no button layout for
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        return;
    }
    // A device index is only a position in the current device list and can shift; the instance id
    // stays with the controller while it is connected.
    const int instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    open_[instance].reset(controller);
}

// Reads both axes whichever one moved, so each event carries the full stick position. An id that
// is not open is ignored.
void GamepadDevices::StickMoved(int instance, std::vector<GamepadEvent>& out) {
    const auto found = open_.find(instance);
    if (found == open_.end()) {
        return;
    }
    SDL_GameController* controller = found->second.get();
    GamepadEvent event;
    event.kind = GamepadEvent::Kind::Stick;
    event.x = AxisValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
    event.y = AxisValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    out.push_back(event);
}

bool GamepadDevices::Handle(const SDL_Event& event, std::vector<GamepadEvent>& out) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device `which` is a device index; in the other controller events it is
            // the instance id.
            Open(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Erasing closes the controller through its deleter. Gone is reported only for one
            // that had been opened.
            if (open_.erase(event.cdevice.which) != 0) {
                out.push_back(GamepadEvent{GamepadEvent::Kind::Gone});
            }
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const auto button = ButtonFor(event.cbutton.button)) {
                GamepadEvent pressed;
                pressed.button = *button;
                pressed.down = event.type == SDL_CONTROLLERBUTTONDOWN;
                out.push_back(pressed);
            }
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                StickMoved(event.caxis.which, out);
            }
            return true;
        default:
            return false;
    }
}

}  // namespace pz
