/*
 * Plays a text script against the engine, feeding it pointer and key input. Each BeforeFrame call
 * first settles what earlier commands left over, in the order pending release, counted frames,
 * timed wait, and only then reads more lines. It returns true when a frame should run before the
 * script goes on, and false once the script has ended or failed. Commands ask for that frame
 * through frameRequested_, which Execute clears before each command and returns after it.
 */
#include "platform/ScriptRunner.h"

#include <istream>
#include <ostream>

#include "platform/Engine.h"

namespace pz {

namespace {
// Seconds of tolerance, so that rounding in the engine's time does not stretch a wait by another
// frame.
constexpr double kTimeSlack = 1e-6;
}

ScriptRunner::ScriptRunner(Engine& engine, std::istream& in, std::ostream& out)
    : engine_(&engine), in_(&in), out_(&out) {}

// Defining a name again replaces its handler. Execute compares the built-in names first, so a
// handler defined under one of them, such as "click", is not called.
void ScriptRunner::Define(const std::string& name, std::vector<ScriptArg> args, Handler handler) {
    parser_.Define(name, std::move(args));
    handlers_[name] = std::move(handler);
}

bool ScriptRunner::BeforeFrame() {
    if (ended_ || Failed()) {
        return false;
    }
    // Comes before any new line is read, so the release of a click reaches the input ahead of the
    // next command, even a quit.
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
        if (engine_->Time() + kTimeSlack < *waitUntil_) {
            return true;
        }
        waitUntil_.reset();
    }
    std::string line;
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
        // Commands that need no frame, such as dump, run one after another within a single call.
        if (Execute(*command)) {
            return true;
        }
        if (ended_ || Failed()) {
            return false;
        }
    }
    // Running out of lines ends the script but, unlike the quit command, does not ask the engine
    // to quit.
    ended_ = true;
    return false;
}

bool ScriptRunner::Execute(const ScriptCommand& command) {
    frameRequested_ = false;
    const std::string& name = command.name;
    if (name == "wait") {
        const double seconds = command.Number(0);
        // A wait of zero or less costs no frame; the next line runs at once.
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
        Key(command.args[0]);
    } else if (name == "dump") {
        Print(dump_ ? dump_() : nlohmann::json::object());
    } else if (name == "quit") {
        ended_ = true;
        engine_->RequestQuit();
    } else if (auto it = handlers_.find(name); it != handlers_.end()) {
        it->second(command, *this);
    } else {
        // Reached by a name the parser accepts but for which no handler is defined.
        error_ = "script line " + std::to_string(command.line) + ": \"" + name +
                 "\" is not available in this mode";
    }
    return frameRequested_;
}

// Only the press happens now. The release waits for the next BeforeFrame call, so that a frame can
// see the pointer held down.
void ScriptRunner::Click(const glm::vec2& point) {
    Press(point);
    pendingRelease_ = point;
}

void ScriptRunner::Press(const glm::vec2& point) {
    Input& input = engine_->GetInput();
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
    engine_->GetInput().MovePointer(point);
    frameRequested_ = true;
}

void ScriptRunner::Key(const std::string& name) {
    engine_->GetInput().PressKey(name);
    frameRequested_ = true;
}

void ScriptRunner::RunFrames(int count) {
    if (count > 0) {
        // The frame requested here is the first of the count: "frames 3" leaves 2 for the
        // following calls.
        framesLeft_ = count - 1;
        frameRequested_ = true;
    }
}

// Compact output keeps each dump on one line, and invalid UTF-8 is replaced instead of throwing.
// The flush lets a reader at the other end of a pipe see the line at once.
void ScriptRunner::Print(const nlohmann::json& line) {
    *out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_->flush();
    // Nobody reads the dumps any more: the script ends here rather than run
    // on, or wait for lines, with no one to answer.
    if (out_->fail()) {
        ended_ = true;
    }
}

}  // namespace pz
