#include "platform/window/GamepadDevices.h"

#include <string>
#include <vector>

#include <SDL.h>

#include "flow/FlowFixture.h"
#include "platform/ui/UiSystem.h"

namespace pz::test {
namespace {

// A controller made of SDL's virtual joystick, seen by the game through
// SDL's game controller layer like a pad on a cable, and pumped into the
// headless game the way the window's event loop does it.
class GamepadPlayTest : public FlowFixture {
  protected:
    GamepadDevices devices;
    int joystick = -1;

    void SetUp() override {
        FlowFixture::SetUp();
        ASSERT_TRUE(devices.Available()) << SDL_GetError();
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Plazora test pad";
        joystick = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(joystick, 0) << SDL_GetError();
        Pump();
    }
    void TearDown() override {
        if (joystick >= 0) {
            SDL_JoystickDetachVirtual(joystick);
            Pump();
        }
        FlowFixture::TearDown();
    }

    SDL_Joystick* Device() {
        return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(joystick));
    }

    void Pump() {
        std::vector<GamepadEvent> changes;
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            devices.Handle(event, changes);
        }
        for (const GamepadEvent& change : changes) {
            t.engine.GetGamepad().Apply(change);
        }
    }
    // Down in one frame, up in the next, as a thumb does it.
    void Tap(SDL_GameControllerButton button) {
        SDL_Joystick* device = Device();
        ASSERT_NE(device, nullptr);
        SDL_JoystickSetVirtualButton(device, button, SDL_PRESSED);
        Pump();
        t.Frames(1);
        SDL_JoystickSetVirtualButton(device, button, SDL_RELEASED);
        Pump();
        t.Frames(1);
    }
    std::string Focused() {
        const SceneObject* object = t.engine.GetUi().FocusedObject();
        return object != nullptr ? object->Name() : "";
    }
    // Steps the focus ring down until it reaches `name`.
    void FocusByPad(const std::string& name) {
        for (int i = 0; i < 8 && Focused() != name; ++i) {
            Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        }
        ASSERT_EQ(Focused(), name);
    }
    int Buildings() {
        int count = 0;
        for (const Ref<Tile>& tile : GetGrid()->Tiles()) {
            count += tile.Get() != nullptr && tile.Get()->GetBlockType() >= 0 ? 1 : 0;
        }
        return count;
    }
};

TEST_F(GamepadPlayTest, PlaysFromTheMainMenuToAPlacedBuilding) {
    ASSERT_EQ(devices.OpenCount(), 1u) << "the virtual pad was not opened as a game controller";
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));

    FocusByPad("NewGameButton");
    EXPECT_EQ(t.engine.GetInput().LastDevice(), InputDevice::Gamepad);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntil(
        [&] { return Action() == GameAction::HighscoreGame || Action() == GameAction::Tutorial; }));
    if (Action() == GameAction::Tutorial) {
        t.Frames(30);  // the hint fades in before its buttons take presses
        FocusByPad("HintNoButton");
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(RunUntilAction(GameAction::HighscoreGame));
    }
    ASSERT_TRUE(RunUntil([&] { return BoardReady(); }));
    t.Frames(2);
    const int before = Buildings();

    Tap(SDL_CONTROLLER_BUTTON_DPAD_UP);  // shows the tile cursor
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(RunUntil([&] { return Buildings() == before + 1 && BoardReady(); }, 10.0));
}

TEST_F(GamepadPlayTest, StartPausesAGameAndUnpluggingLetsGo) {
    StartNewGame();
    Tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(RunUntilAction(GameAction::MainMenu));

    SDL_JoystickSetVirtualButton(Device(), SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_PRESSED);
    Pump();
    SDL_JoystickDetachVirtual(joystick);
    joystick = -1;
    Pump();
    EXPECT_EQ(devices.OpenCount(), 0u);
    t.Frames(1);
    const std::string focused = Focused();
    EXPECT_FALSE(focused.empty()) << "the press made before unplugging still counts";
    // Gone with the d-pad held: the focus ring does not run on down the menu.
    t.Seconds(2.0);
    EXPECT_EQ(Focused(), focused);
}

}  // namespace
}  // namespace pz::test
