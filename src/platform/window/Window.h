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
union SDL_Event;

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
    bool pointerLeft = false;               // out of the window at the end of these events
    std::vector<std::string> keysWentDown;  // SDL key names: "Escape", "Return", "F11", "W"...
    // The same presses by physical place (SDL scancode names, see Input).
    std::vector<std::string> positionsWentDown;
    bool shiftHeld = false;
    bool ctrlHeld = false;
    // The controllers' button and stick changes, in order.
    std::vector<GamepadEvent> gamepad;
    int width = 0;  // drawable size in pixels
    int height = 0;
    bool focusLost = false;  // keyboard focus went to another window
    bool focusGained = false;
    bool exposed = false;  // the window system asks for the picture again
};

struct WindowOptions {
    std::string title;  // the application names its window
    // The window class (X11) and application id (Wayland) that ties the
    // window to the launcher entry of the same name; empty leaves SDL's.
    std::string appId;
    // Window size in screen coordinates; 0 (nothing remembered) sizes the
    // window from the display (WindowPlacement::FirstSize).
    int width = 0;
    int height = 0;
    // Top left in screen coordinates; centred when absent or when too little
    // of the window would lie on any display.
    std::optional<glm::ivec2> position;
    bool maximized = false;   // width, height and position are then the restored ones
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
    // As PollEvents, but first sleeps until an event comes or `timeoutMs`
    // pass: for a window with nothing to show.
    const WindowInput& WaitEvents(int timeoutMs);
    const WindowInput& Input() const { return input_; }

    void SwapBuffers();

    // Whether anything of the window can be seen: false while it is hidden
    // (unmapped) or minimised.
    bool Visible() const;
    bool Minimized() const;
    bool HasFocus() const;
    // Frames per second of the display the window is on; 60 when unknown.
    int RefreshRate() const;
    // The window's icon from RGBA8 pixels, top row first; false (and
    // nothing changes) when the pixels do not make such an image.
    bool SetIcon(int width, int height, const std::vector<std::uint8_t>& rgba);
    // The screensaver and display power saving may start (SDL keeps them
    // off while a window is open unless told otherwise).
    static void AllowScreenSaver(bool allowed);
    static bool ScreenSaverAllowed();

    // The windowed size in screen coordinates (what to store in the settings),
    // also while fullscreen or maximised: the size the window gets back.
    glm::ivec2 Size() const;
    // The windowed top left in screen coordinates, as Size().
    glm::ivec2 Position() const;
    bool IsMaximized() const;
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
    // The window class is SDL's to set, from hints read as it starts.
    struct VideoSubsystem {
        explicit VideoSubsystem(const WindowOptions& options);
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
    void HandleEvent(const SDL_Event& event);
    const WindowInput& FinishEvents();
    // Keeps the size and position the window returns to, while it is
    // neither fullscreen nor maximised.
    void RememberWindowedSize();

    VideoSubsystem video_;
    GamepadDevices gamepads_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<void, ContextDeleter> context_;
    WindowInput input_;
    glm::ivec2 windowedSize_{0};
    glm::ivec2 windowedPosition_{0};
    std::optional<glm::ivec2> shrunkFrom_;
    bool vsync_ = false;
    int msaaSamples_ = 0;
};

}  // namespace pz
