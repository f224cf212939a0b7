/*
 * Turns controller events into key presses and checks which keys the input sees. Events go in
 * through Apply, and Step, given the current time in seconds, then presses the matching keys on an
 * Input. The pad remembers what is held between steps, so the repeat tests call Step with chosen
 * times instead of waiting. Where one Input serves several steps, EndFrame comes between them so
 * that an earlier press is not read again.
 */
#include "platform/base/Gamepad.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Input.h"

namespace pz {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The kind is left at its default, so that default has to mean a button event.
GamepadEvent Button(GamepadButton button, bool down) {
    GamepadEvent event;
    event.button = button;
    event.down = down;
    return event;
}

GamepadEvent Stick(float x, float y) {
    GamepadEvent event;
    event.kind = GamepadEvent::Kind::Stick;
    event.x = x;
    event.y = y;
    return event;
}

// The keys one step produced, of those a controller can press.
std::vector<std::string> KeysOf(const Input& input) {
    std::vector<std::string> keys;
    // The result follows this fixed order, not the order of the presses, and expected lists must
    // match it.
    for (const char* name : {"Up", "Down", "Left", "Right", "Return", "Escape", "F1"}) {
        if (input.KeyWentDown(name)) {
            keys.emplace_back(name);
        }
    }
    return keys;
}

struct PressCase {
    const char* what;
    std::vector<GamepadEvent> events;  // all before one step
    std::vector<std::string> keys;
};

class GamepadPressTest : public ::testing::TestWithParam<PressCase> {};

TEST_P(GamepadPressTest, PressesTheKeysItStandsFor) {
    Gamepad pad;
    Input input;
    for (const GamepadEvent& event : GetParam().events) {
        pad.Apply(event);
    }
    pad.Step(kFrame, input);
    EXPECT_EQ(KeysOf(input), GetParam().keys);
    // The last device changes only when a key was pressed: a stick resting at 0.3 must not take
    // over from the keyboard and mouse.
    EXPECT_EQ(input.LastDevice(),
              GetParam().keys.empty() ? InputDevice::KeyboardMouse : InputDevice::Gamepad);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GamepadPressTest,
    ::testing::Values(
        PressCase{"A builds or presses", {Button(GamepadButton::A, true)}, {"Return"}},
        PressCase{"B backs out", {Button(GamepadButton::B, true)}, {"Escape"}},
        PressCase{"Start pauses", {Button(GamepadButton::Start, true)}, {"Escape"}},
        PressCase{"Back opens the key help", {Button(GamepadButton::Back, true)}, {"F1"}},
        PressCase{"a tap between two frames still counts",
                  {Button(GamepadButton::A, true), Button(GamepadButton::A, false)},
                  {"Return"}},
        PressCase{"a d-pad tap between two frames still steps",
                  {Button(GamepadButton::Left, true), Button(GamepadButton::Left, false)},
                  {"Left"}},
        PressCase{"d-pad held", {Button(GamepadButton::Down, true)}, {"Down"}},
        PressCase{"a release alone presses nothing", {Button(GamepadButton::A, false)}, {}},
        PressCase{"stick inside the dead zone", {Stick(0.3f, -0.3f)}, {}},
        PressCase{"stick right", {Stick(0.9f, 0.2f)}, {"Right"}},
        PressCase{"stick up (y down is positive)", {Stick(-0.3f, -0.8f)}, {"Up"}},
        PressCase{"stick left past the dead zone", {Stick(-0.5f, 0.0f)}, {"Left"}},
        PressCase{"the d-pad wins over the stick",
                  {Stick(0.9f, 0.0f), Button(GamepadButton::Up, true)},
                  {"Up"}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Holding a direction repeats it like a held key, on the clock it is given.
TEST(GamepadTest, HeldDirectionRepeatsAfterADelayOnTheGameClock) {
    Gamepad pad;
    pad.Apply(Button(GamepadButton::Right, true));
    std::vector<double> pressedAt;
    for (int frame = 1; frame <= 60; ++frame) {  // one second
        // A fresh Input each frame shows only that step's press, while the pad carries the held
        // direction on.
        Input input;
        const double time = frame * kFrame;
        pad.Step(time, input);
        if (input.KeyWentDown("Right")) {
            pressedAt.push_back(time);
        }
    }
    // At once, then after the delay, then every interval: about 0.017,
    // 0.417, 0.537, 0.657, 0.777 and 0.897.
    ASSERT_EQ(pressedAt.size(), 6u);
    EXPECT_DOUBLE_EQ(pressedAt[0], kFrame);
    // Repeats can land only on a step, so each time may be off by up to one frame. The press after
    // 0.897 would come at about 1.017, past the last step, which leaves six.
    EXPECT_NEAR(pressedAt[1], kFrame + Gamepad::kRepeatDelay, kFrame);
    for (std::size_t i = 2; i < pressedAt.size(); ++i) {
        EXPECT_NEAR(pressedAt[i] - pressedAt[i - 1], Gamepad::kRepeatInterval, kFrame);
    }
}

TEST(GamepadTest, StickBackToRestStopsAndANewDirectionStartsAtOnce) {
    Gamepad pad;
    Input input;
    pad.Apply(Stick(0.0f, 1.0f));
    pad.Step(0.1, input);
    EXPECT_TRUE(input.KeyWentDown("Down"));

    input.EndFrame();
    pad.Apply(Stick(0.1f, 0.1f));  // back in the dead zone
    pad.Step(0.2, input);
    EXPECT_TRUE(KeysOf(input).empty());

    input.EndFrame();
    pad.Apply(Stick(-1.0f, 0.0f));
    // Only 0.15 s after the first press, well inside the repeat delay, so this press can come only
    // from the new direction.
    pad.Step(0.25, input);
    EXPECT_EQ(KeysOf(input), std::vector<std::string>{"Left"});

    input.EndFrame();  // held on, but the repeat delay has not passed
    pad.Step(0.25 + Gamepad::kRepeatDelay / 2, input);
    EXPECT_TRUE(KeysOf(input).empty());
}

// A frame far longer than the interval (a stall) repeats once, not in a burst
// of the presses it "missed".
TEST(GamepadTest, LongFrameRepeatsOnce) {
    Gamepad pad;
    pad.Apply(Button(GamepadButton::Up, true));
    Input input;
    pad.Step(0.0, input);
    input.EndFrame();
    pad.Step(5.0, input);
    EXPECT_TRUE(input.KeyWentDown("Up"));
    input.EndFrame();
    // The next repeat must be timed from the late step. Timed from when the missed one was due, it
    // would already be overdue here and press again.
    pad.Step(5.0 + kFrame, input);
    EXPECT_FALSE(input.KeyWentDown("Up"));
}

// Unplugged while a direction is held: nothing keeps repeating.
TEST(GamepadTest, UnpluggedControllerHoldsNothing) {
    Gamepad pad;
    Input input;
    pad.Apply(Button(GamepadButton::Left, true));
    // Both the d-pad and the stick are held, so the unplug has to clear both; a forgotten stick
    // would go on to press "Right".
    pad.Apply(Stick(1.0f, 0.0f));
    pad.Step(0.0, input);
    pad.Apply(GamepadEvent{GamepadEvent::Kind::Gone});
    // Two seconds reach far past the repeat delay, so a direction still held would show up.
    for (double time = kFrame; time < 2.0; time += kFrame) {
        input.EndFrame();
        pad.Step(time, input);
        ASSERT_TRUE(KeysOf(input).empty()) << "at " << time;
    }
}

}  // namespace
}  // namespace pz
