/*
 * Drives the engine from a stream of script lines, with one call before each frame. BeforeFrame
 * first works off what earlier commands left pending (a pointer release, counted frames, a wait),
 * then reads, parses and executes lines until one needs a frame. Input methods and RunFrames ask
 * for that frame through frameRequested_, which Execute clears first and returns last, so handlers
 * added with Define can ask the same way. Once ended_ or error_ is set, BeforeFrame returns false.
 */
#include "platform/automation/ScriptRunner.h"

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <string_view>

#include <SDL.h>

#include "platform/base/TextCodec.h"
#include "platform/runtime/Engine.h"

namespace pz {

namespace {
constexpr double kTimeSlack = 1e-6;
}

ScriptRunner::ScriptRunner(Engine& engine, std::istream& in, std::ostream& out)
    : engine_(&engine), in_(&in), out_(&out) {}

void ScriptRunner::Define(const std::string& name, std::vector<ScriptArg> args, Handler handler) {
    parser_.Define(name, std::move(args));
    handlers_[name] = std::move(handler);
}

bool ScriptRunner::BeforeFrame() {
    if (ended_ || Failed()) {
        return false;
    }
    // Second half of a click: the press had the frame before, and the release gets a frame of its
    // own before any further line is read.
    if (pendingRelease_) {
        Input& input = engine_->GetInput();
        input.MovePointer(*pendingRelease_);
        input.ReleasePointer();
        pendingRelease_.reset();
        return true;
    }
    if (framesLeft_ > 0) {
        --framesLeft_;
        return true;
    }
    if (waitUntil_) {
        // Started at time 2.0, "wait 0.5" lets frames pass until the clock reaches 2.5, and the
        // next line is then read in that same call.
        if (engine_->Time() + kTimeSlack < *waitUntil_) {
            return true;
        }
        waitUntil_.reset();
    }
    std::string line;
    // An old errno value would otherwise be reported as the cause when a read fails without
    // setting one.
    errno = 0;
    while (std::getline(*in_, line)) {
        ++lineNumber_;
        std::string error;
        std::optional<ScriptCommand> command = parser_.Parse(line, lineNumber_, error);
        if (!error.empty()) {
            error_ = error;
            return false;
        }
        if (!command) {
            continue;
        }
        if (Execute(*command)) {
            return true;
        }
        // The command may have stopped the script without asking for a frame: quit, a dump that
        // could not be written, or an error.
        if (ended_ || Failed()) {
            return false;
        }
    }
    if (in_->bad()) {
        // A read error is not the end of the script: what it held is unknown.
        const int reason = errno;
        // lineNumber_ counts the lines read so far, so the one that failed is the next.
        error_ = "script: cannot read line " + std::to_string(lineNumber_ + 1) + ": " +
                 (reason != 0 ? std::strerror(reason) : "read error");
        return false;
    }
    ended_ = true;
    return false;
}

bool ScriptRunner::Execute(const ScriptCommand& command) {
    frameRequested_ = false;
    const std::string& name = command.name;
    if (name == "wait") {
        const double seconds = command.Number(0);
        // "wait 0" goes straight on to the next line, with no frame between.
        if (seconds <= 0.0) {
            return false;
        }
        waitUntil_ = engine_->Time() + seconds;
        return true;
    }
    if (name == "frames") {
        RunFrames(command.Integer(0));
    } else if (name == "click") {
        Click({command.Number(0), command.Number(1)});
    } else if (name == "press") {
        Press({command.Number(0), command.Number(1)});
    } else if (name == "release") {
        Release({command.Number(0), command.Number(1)});
    } else if (name == "move") {
        Move({command.Number(0), command.Number(1)});
    } else if (name == "key") {
        KeyCommand(command);
    } else if (name == "pad") {
        PadCommand(command);
    } else if (name == "dump") {
        Print(dump_ ? dump_() : nlohmann::json::object());
    } else if (name == "quit") {
        ended_ = true;
        engine_->RequestQuit();
    } else if (auto it = handlers_.find(name); it != handlers_.end()) {
        it->second(command, *this);
    } else {
        // Reached when the parser knows the name but handlers_ does not, as after a Define on
        // Parser() alone.
        error_ = "script line " + std::to_string(command.line) + ": \"" + name +
                 "\" is not available in this mode";
    }
    return frameRequested_;
}

void ScriptRunner::Click(const glm::vec2& point) {
    Press(point);
    pendingRelease_ = point;
}

void ScriptRunner::Press(const glm::vec2& point) {
    Input& input = engine_->GetInput();
    input.SetLastDevice(InputDevice::KeyboardMouse);
    input.MovePointer(point);
    input.PressPointer();
    frameRequested_ = true;
}

void ScriptRunner::Release(const glm::vec2& point) {
    Input& input = engine_->GetInput();
    input.MovePointer(point);
    input.ReleasePointer();
    frameRequested_ = true;
}

void ScriptRunner::Move(const glm::vec2& point) {
    engine_->GetInput().SetLastDevice(InputDevice::KeyboardMouse);
    engine_->GetInput().MovePointer(point);
    frameRequested_ = true;
}

void ScriptRunner::Key(const std::string& name) {
    Input& input = engine_->GetInput();
    input.SetLastDevice(InputDevice::KeyboardMouse);
    input.PressKey(name);
    // As a US keyboard sends it: that name, in the place of that name.
    const SDL_Scancode place = SDL_GetScancodeFromName(name.c_str());
    if (place != SDL_SCANCODE_UNKNOWN) {
        // SDL finds names in any letter case. Reading the name back gives SDL's own spelling, so
        // "space" is sent as "Space".
        input.PressKeyAt(SDL_GetScancodeName(place));
    }
    frameRequested_ = true;
}

void ScriptRunner::KeyAt(const std::string& position) {
    engine_->GetInput().SetLastDevice(InputDevice::KeyboardMouse);
    engine_->GetInput().PressKeyAt(position);
    frameRequested_ = true;
}

void ScriptRunner::KeyCommand(const ScriptCommand& command) {
    static constexpr std::string_view kPlacePrefix = "scancode:";
    const std::string& arg = command.args.at(0);
    if (!arg.starts_with(kPlacePrefix)) {
        Key(arg);
        return;
    }
    const std::string position = arg.substr(kPlacePrefix.size());
    const SDL_Scancode place = SDL_GetScancodeFromName(position.c_str());
    if (place == SDL_SCANCODE_UNKNOWN) {
        error_ = "script line " + std::to_string(command.line) + ": key: no key place named \"" +
                 TextCodec::EscapeControls(position) + "\" (SDL scancode names: W, A, Space...)";
        return;
    }
    KeyAt(SDL_GetScancodeName(place));
}

// Both changes are applied before the frame, unlike a click, whose release comes one frame later.
void ScriptRunner::Pad(GamepadButton button) {
    Gamepad& pad = engine_->GetGamepad();
    GamepadEvent change;
    change.button = button;
    change.down = true;
    pad.Apply(change);
    change.down = false;
    pad.Apply(change);
    frameRequested_ = true;
}

void ScriptRunner::PadCommand(const ScriptCommand& command) {
    static const std::map<std::string, GamepadButton, std::less<>> kButtons{
        {"a", GamepadButton::A},         {"b", GamepadButton::B},
        {"start", GamepadButton::Start}, {"back", GamepadButton::Back},
        {"up", GamepadButton::Up},       {"down", GamepadButton::Down},
        {"left", GamepadButton::Left},   {"right", GamepadButton::Right}};
    const std::string& arg = command.args.at(0);
    const auto found = kButtons.find(arg);
    if (found == kButtons.end()) {
        error_ = "script line " + std::to_string(command.line) + ": pad: no button named \"" +
                 TextCodec::EscapeControls(arg) + "\" (a, b, start, back, up, down, left, right)";
        return;
    }
    Pad(found->second);
}

void ScriptRunner::RunFrames(int count) {
    if (count > 0) {
        // The frame asked for here is the first of the count: "frames 3" leaves 2 for later calls,
        // and "frames 0" asks for none.
        framesLeft_ = count - 1;
        frameRequested_ = true;
    }
}

// Each call writes one compact line, as the indent of -1 adds no line breaks. Invalid UTF-8 in a
// string becomes the replacement character instead of making dump throw.
void ScriptRunner::Print(const nlohmann::json& line) {
    *out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flushed at once so that a program reading through a pipe gets the line before it must send
    // its next command. It also lets a write error show in the test below.
    out_->flush();
    // Nobody reads the dumps any more: the script ends here rather than run
    // on, or wait for lines, with no one to answer.
    if (out_->fail()) {
        ended_ = true;
    }
}

}  // namespace pz
