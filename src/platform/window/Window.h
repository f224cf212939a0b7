#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/base/Gamepad.h"
#include "platform/window/GamepadDevices.h"

struct SDL_Window;

namespace pz {

// What happened since the previous PollEvents(). Pointer positions are in
// drawable pixels (top left origin), the same space the screen-space
// interface is laid out in, so they stay right on high-DPI displays.
struct WindowInput {
    bool quitRequested = false;
    bool pointerWentDown = false;  // primary button
    bool pointerWentUp = false;
    glm::vec2 pointer{0.0f};  // current position, kept between frames
    bool pointerMoved = false;
    std::vector<std::string> keysWentDown;  // SDL key names: "Escape", "Return", "F11", "W"...
    // The same presses by physical place (SDL scancode names, see Input).
    std::vector<std::string> positionsWentDown;
    bool shiftHeld = false;
    bool ctrlHeld = false;
    // The controllers' button and stick changes, in order.
    std::vector<GamepadEvent> gamepad;
    int width = 0;  // drawable size in pixels
    int height = 0;
};

struct WindowOptions {
    std::string title;  // the application names its window
    int width = 1280;   // window size in screen coordinates
    int height = 720;
    bool fullscreen = false;  // desktop fullscreen
    bool vsync = true;
    // 4x MSAA in the window itself, when the display offers it. Off by default:
    // GlRenderer multisamples offscreen, which behaves the same on every driver,
    // while Mesa under Xvfb grants a multisampled window whose pixels read back
    // unresolved.
    bool multisample = false;
};

// The game's one window with its OpenGL 3.3 core context. Creating it makes
// the context current on the calling thread; every GL call must come from
// that thread while the window lives.
class Window {
  public:
    static constexpr int kMinWidth = 800;
    static constexpr int kMinHeight = 500;

    // Throws std::runtime_error carrying SDL's message when there is no
    // display or no GL 3.3 core context can be had.
    explicit Window(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // A message box for a player who started the game from a launcher and
    // never sees stderr; needs no window. Returns false when none could be
    // shown (no display). Blocks until the player closes it.
    static bool ShowError(const std::string& title, const std::string& text);

    // Adds a key press to `input` by its name and its place; either can be
    // unknown (a key without a name on this layout, or a place SDL cannot name).
    static void AddKeyDown(WindowInput& input, std::int32_t keycode, int scancode);

    // Drains the event queue. F11 toggles fullscreen here and is still
    // reported; Ctrl+Q asks to quit, as closing the window does.
    const WindowInput& PollEvents();
    const WindowInput& Input() const { return input_; }

    void SwapBuffers();

    // The windowed size in screen coordinates (what to store in the settings),
    // also while fullscreen.
    glm::ivec2 Size() const;
    // The size asked for when it was larger than the display's usable area
    // and the window was made to fit that area instead.
    const std::optional<glm::ivec2>& ShrunkFrom() const { return shrunkFrom_; }
    glm::ivec2 DrawableSize() const;
    bool IsFullscreen() const;
    void SetFullscreen(bool fullscreen);
    void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }

    // Returns whether the driver accepted the request; benchmarks turn it off.
    bool SetVsync(bool on);
    bool VsyncEnabled() const { return vsync_; }
    int MsaaSamples() const { return msaaSamples_; }

  private:
    // Holds SDL's video subsystem for as long as the window and context live.
    struct VideoSubsystem {
        VideoSubsystem();
        ~VideoSubsystem();
        VideoSubsystem(const VideoSubsystem&) = delete;
        VideoSubsystem& operator=(const VideoSubsystem&) = delete;
    };
    struct WindowDeleter {
        void operator()(SDL_Window* window) const;
    };
    struct ContextDeleter {
        void operator()(void* context) const;
    };

    glm::vec2 ToDrawable(int x, int y) const;
    void RememberWindowedSize();

    VideoSubsystem video_;
    GamepadDevices gamepads_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<void, ContextDeleter> context_;
    WindowInput input_;
    glm::ivec2 windowedSize_{0};
    std::optional<glm::ivec2> shrunkFrom_;
    bool vsync_ = false;
    int msaaSamples_ = 0;
};

}  // namespace pz
