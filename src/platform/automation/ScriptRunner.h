#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/automation/ScriptCommand.h"
#include "platform/base/Gamepad.h"

namespace pz {

class Engine;

// Runs automation commands at frame boundaries: before every frame the
// runner executes commands until one needs frames to pass. Commands that
// give input take effect in the frame that follows them; `click` presses in
// one frame and releases in the next. Lines are read only as the game
// reaches them, so a program on standard input can read each `dump` before
// it sends its next command.
class ScriptRunner {
  public:
    using Handler = std::function<void(const ScriptCommand&, ScriptRunner&)>;

    ScriptRunner(Engine& engine, std::istream& in, std::ostream& out);

    ScriptParser& Parser() { return parser_; }
    // Adds a command; its arguments are checked by the parser first.
    void Define(const std::string& name, std::vector<ScriptArg> args, Handler handler);
    void SetDump(std::function<nlohmann::json()> dump) { dump_ = std::move(dump); }

    // Call before each frame; false once the script has ended, quit, lost
    // its output, or failed (see Error()). A read error on the script is a
    // failure.
    bool BeforeFrame();
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }

    // For command handlers.
    void Click(const glm::vec2& point);
    void Press(const glm::vec2& point);
    void Release(const glm::vec2& point);
    void Move(const glm::vec2& point);
    // A key by name, and also in that name's place on a US keyboard.
    void Key(const std::string& name);
    // A key by place only (an SDL scancode name), as a layout whose key
    // there has another name sends it.
    void KeyAt(const std::string& position);
    // A controller button pressed and released before the next frame.
    void Pad(GamepadButton button);
    void RunFrames(int count);
    void Fail(const std::string& message) { error_ = message; }
    void Print(const nlohmann::json& line);
    Engine& GetEngine() { return *engine_; }

  private:
    bool Execute(const ScriptCommand& command);  // true when a frame must pass
    // `key NAME`, or `key scancode:NAME` for the place alone.
    void KeyCommand(const ScriptCommand& command);
    // `pad a|b|start|back|up|down|left|right`.
    void PadCommand(const ScriptCommand& command);

    Engine* engine_;
    std::istream* in_;
    std::ostream* out_;
    ScriptParser parser_;
    std::map<std::string, Handler, std::less<>> handlers_;
    std::function<nlohmann::json()> dump_;
    std::optional<glm::vec2> pendingRelease_;
    int framesLeft_ = 0;
    std::optional<double> waitUntil_;
    bool frameRequested_ = false;
    bool ended_ = false;
    int lineNumber_ = 0;
    std::string error_;
};

}  // namespace pz
