/*
 * Opens the game's window with an OpenGL 3.3 core context and gathers SDL's events into one
 * WindowInput per poll. The constructor works in a fixed order: video subsystem, size and
 * position, context attributes, window, context, then the settings that need a live window.
 * PollEvents and WaitEvents start a fresh input, feed each queued event through HandleEvent and
 * let FinishEvents add the modifiers and the size. The last windowed size and position are tracked
 * alongside, so they can be reported or restored while the window is maximized or fullscreen.
 */
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include <SDL.h>
#include <X11/Xlib.h>

#include "platform/window/WindowPlacement.h"

namespace pz {

namespace {

constexpr int kMsaaSamples = 4;

// Must run before SDL_CreateWindow, because the pixel format is chosen with the window. The reset
// keeps values of a failed attempt from leaking into the next.
void SetContextAttributes(bool multisample) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? kMsaaSamples : 0);
}

[[noreturn]] void ThrowSdlError(const std::string& what) {
    throw std::runtime_error(what + ": " + SDL_GetError());
}

// The display connection is gone (the window killed through the X server, or
// the server itself gone): no further X call can work, and returning from
// here would let Xlib print its own report and exit. Turns are saved as they
// complete, so ending at once keeps the save as it is.
int OnDisplayLost(Display* /*display*/) {
    static constexpr char kMessage[] = "the connection to the display was lost; ending at once\n";
    // _exit skips the flushing of stdio buffers and all exit handlers, so pending output is
    // written out by hand.
    std::fflush(stdout);
    // The length leaves out the terminating zero.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    _exit(1);
}

// SDL 2.26 takes the X11 window class from SDL_VIDEO_X11_WMCLASS and the
// Wayland application id from SDL_VIDEO_WAYLAND_WMCLASS; it reads some of
// them as hints and some straight from the environment, so both are set.
// A value the player set in the environment wins.
void SetWindowClass(const std::string& appId, const std::string& title) {
    if (!appId.empty()) {
        for (const char* name : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"}) {
            // The last argument 0 means do not overwrite; reading the variable back then gives the
            // hint whichever value won.
            setenv(name, appId.c_str(), 0);
            SDL_SetHint(name, std::getenv(name));
        }
    }
    // The name the screensaver inhibition and the sound server show.
    if (!title.empty()) {
        SDL_SetHint(SDL_HINT_APP_NAME, title.c_str());
    }
}

ScreenRect ToScreenRect(const SDL_Rect& rect) {
    return {{rect.x, rect.y}, {rect.w, rect.h}};
}

// Displays whose bounds cannot be read are left out. An error from the count is negative, so the
// loop does not run and the list is empty.
std::vector<ScreenRect> DisplayBounds() {
    std::vector<ScreenRect> screens;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0) {
            screens.push_back(ToScreenRect(bounds));
        }
    }
    return screens;
}

}  // namespace

Window::VideoSubsystem::VideoSubsystem(const WindowOptions& options) {
    // The names have to be in place before the video driver starts, which is when it reads them.
    SetWindowClass(options.appId, options.title);
    // A click that focuses the window is still a click: the first press on
    // the board must not be swallowed.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ThrowSdlError("Cannot open a window (no display?)");
    }
}

Window::VideoSubsystem::~VideoSubsystem() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::WindowDeleter::operator()(SDL_Window* window) const {
    SDL_DestroyWindow(window);
}

void Window::ContextDeleter::operator()(void* context) const {
    SDL_GL_DeleteContext(context);
}

Window::Window(const WindowOptions& options) : video_(options) {
    const glm::ivec2 minimum{kMinWidth, kMinHeight};
    SDL_Rect usableRect{};
    SDL_Rect screenRect{};
    // An empty rectangle stands for an unknown usable area; the display size below falls back to
    // the same value.
    const ScreenRect usable =
        SDL_GetDisplayUsableBounds(0, &usableRect) == 0 ? ToScreenRect(usableRect) : ScreenRect{};
    const glm::ivec2 screen = SDL_GetDisplayBounds(0, &screenRect) == 0
                                  ? glm::ivec2(screenRect.w, screenRect.h)
                                  : usable.size;
    glm::ivec2 size{options.width, options.height};
    // A width or height of zero or less asks for a size chosen from the display.
    if (size.x <= 0 || size.y <= 0) {
        size = WindowPlacement::FirstSize(usable, screen, minimum);
    } else {
        // A window larger than the display fails to open on some systems and
        // costs its size in buffers on the others.
        const glm::ivec2 asked = glm::max(size, minimum);
        size = WindowPlacement::Fit(asked, usable, minimum);
        // The minimum was applied before the comparison, so a request raised to the minimum does
        // not count as shrunk. shrunkFrom_ is set only when Fit changed the size.
        if (size != asked) {
            shrunkFrom_ = asked;
        }
    }
    const int width = size.x;
    const int height = size.y;
    windowedSize_ = size;
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    // A stored position can lie on a display that is no longer attached; unless Reachable accepts
    // it, the window is centred.
    if (options.position &&
        WindowPlacement::Reachable({*options.position, size}, DisplayBounds())) {
        x = options.position->x;
        y = options.position->y;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    if (options.maximized) {
        flags |= SDL_WINDOW_MAXIMIZED;
    }

    // Some displays refuse a multisampled visual or context; a window without
    // MSAA is still far better than none.
    std::string lastError;
    // With multisampling asked for there are two attempts, otherwise the first is also the last.
    // Window and context are made anew together, because the window's pixel format is tied to the
    // sample setting.
    for (bool multisample : {options.multisample, false}) {
        SetContextAttributes(multisample);
        window_.reset(SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags));
        if (window_) {
            context_.reset(SDL_GL_CreateContext(window_.get()));
            if (context_) {
                break;
            }
        }
        // Read before the window is destroyed, since later SDL calls may replace the error text.
        lastError = SDL_GetError();
        window_.reset();
        if (!multisample) {
            break;
        }
    }
    if (!window_ || !context_) {
        throw std::runtime_error("Cannot create an OpenGL 3.3 core window: " + lastError);
    }
    if (SDL_GL_MakeCurrent(window_.get(), context_.get()) != 0) {
        ThrowSdlError("Cannot make the OpenGL context current");
    }

    // Asks what the context really has: the fallback has no samples, and a driver may grant a
    // different number than requested.
    int buffers = 0;
    int samples = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    msaaSamples_ = buffers > 0 ? samples : 0;

    // Xlib's handler only makes sense when SDL runs on X11; under another driver there is no such
    // connection to lose.
    if (std::string(SDL_GetCurrentVideoDriver()) == "x11") {
        XSetIOErrorHandler(OnDisplayLost);
    }
    SDL_SetWindowMinimumSize(window_.get(), kMinWidth, kMinHeight);
    // Asked from SDL because the position may have been left to centring.
    SDL_GetWindowPosition(window_.get(), &windowedPosition_.x, &windowedPosition_.y);
    SetVsync(options.vsync);

    // Fills the first input by hand, so pointer and size are usable before any event has been
    // polled.
    int mouseX = 0;
    int mouseY = 0;
    SDL_GetMouseState(&mouseX, &mouseY);
    input_.pointer = ToDrawable(mouseX, mouseY);
    const glm::ivec2 drawable = DrawableSize();
    input_.width = drawable.x;
    input_.height = drawable.y;
}

Window::~Window() = default;

// The box has no parent window. True means SDL could show it.
bool Window::ShowError(const std::string& title, const std::string& text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) ==
           0;
}

// SDL reports the mouse in window units while drawing uses pixels, and the two differ on scaled
// displays. With a window 800 wide and a drawable 1600 wide, x = 100 becomes 200. A window without
// size returns the point unscaled instead of dividing by zero.
glm::vec2 Window::ToDrawable(int x, int y) const {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window_.get(), &windowWidth, &windowHeight);
    const glm::ivec2 drawable = DrawableSize();
    if (windowWidth <= 0 || windowHeight <= 0) {
        return {static_cast<float>(x), static_cast<float>(y)};
    }
    return {
        static_cast<float>(x) * static_cast<float>(drawable.x) / static_cast<float>(windowWidth),
        static_cast<float>(y) * static_cast<float>(drawable.y) / static_cast<float>(windowHeight)};
}

// Records a key twice: by the name the layout gives it and by its place on the keyboard. On a
// French layout the key right of Tab is named "A" while its position is "Q". Empty names are left
// out.
void Window::AddKeyDown(WindowInput& input, std::int32_t keycode, int scancode) {
    if (const char* name = SDL_GetKeyName(keycode); name != nullptr && *name != '\0') {
        input.keysWentDown.emplace_back(name);
    }
    const char* position = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
    if (position != nullptr && *position != '\0') {
        input.positionsWentDown.emplace_back(position);
    }
}

const WindowInput& Window::PollEvents() {
    return WaitEvents(0);
}

const WindowInput& Window::WaitEvents(int timeoutMs) {
    // The pointer is the one value carried over, because without a motion event nothing would set
    // it again. Everything else describes this poll alone.
    const glm::vec2 pointer = input_.pointer;
    input_ = WindowInput{};
    input_.pointer = pointer;

    SDL_Event event;
    // Sleeps until the first event or the timeout; the loop then takes what else is queued without
    // waiting. With a timeout of 0 only the loop runs.
    if (timeoutMs > 0 && SDL_WaitEventTimeout(&event, timeoutMs) != 0) {
        HandleEvent(event);
    }
    while (SDL_PollEvent(&event) != 0) {
        HandleEvent(event);
    }
    return FinishEvents();
}

void Window::HandleEvent(const SDL_Event& event) {
    // Controller events are consumed here, including those that add nothing to the list.
    if (gamepads_.Handle(event, input_.gamepad)) {
        return;
    }
    switch (event.type) {
        case SDL_QUIT:
            input_.quitRequested = true;
            break;
        case SDL_MOUSEMOTION:
            input_.pointer = ToDrawable(event.motion.x, event.motion.y);
            input_.pointerMoved = true;
            // The later event decides: leave then motion ends with the pointer inside, motion then
            // leave ends with it outside.
            input_.pointerLeft = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) {
                // The button event carries its own position, so a click lands where it happened
                // even without a motion event before it.
                input_.pointer = ToDrawable(event.button.x, event.button.y);
                // Both flags can be set in one poll; their order is not kept.
                if (event.type == SDL_MOUSEBUTTONDOWN) {
                    input_.pointerWentDown = true;
                } else {
                    input_.pointerWentUp = true;
                }
            }
            break;
        case SDL_KEYDOWN:
            // Key repeats are dropped, so holding F11 toggles once and holding a letter reports
            // one press.
            if (event.key.repeat == 0) {
                AddKeyDown(input_, event.key.keysym.sym, event.key.keysym.scancode);
                // Compared by key symbol, so the shortcut follows the keyboard layout. The key is
                // still reported in keysWentDown.
                if (event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL) != 0) {
                    input_.quitRequested = true;
                }
                if (event.key.keysym.sym == SDLK_F11) {
                    ToggleFullscreen();
                }
            }
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MOVED:
                    RememberWindowedSize();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    input_.focusLost = true;
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    input_.pointerLeft = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    input_.focusGained = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    input_.exposed = true;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

const WindowInput& Window::FinishEvents() {
    // Read after the queue is drained, so these give the modifiers at the end of the poll, not at
    // each key press.
    input_.shiftHeld = (SDL_GetModState() & KMOD_SHIFT) != 0;
    input_.ctrlHeld = (SDL_GetModState() & KMOD_CTRL) != 0;
    const glm::ivec2 drawable = DrawableSize();
    input_.width = drawable.x;
    input_.height = drawable.y;
    return input_;
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(window_.get());
}

void Window::RememberWindowedSize() {
    // Keeps the last plain size and position: the ones reported in these states are those of the
    // whole screen and would overwrite what should be restored.
    if (IsFullscreen() || IsMaximized()) {
        return;
    }
    SDL_GetWindowSize(window_.get(), &windowedSize_.x, &windowedSize_.y);
    SDL_GetWindowPosition(window_.get(), &windowedPosition_.x, &windowedPosition_.y);
}

// In fullscreen or maximized state this answers with the remembered windowed size, not the current
// one. DrawableSize gives the pixels now being drawn.
glm::ivec2 Window::Size() const {
    if (IsFullscreen() || IsMaximized()) {
        return windowedSize_;
    }
    glm::ivec2 size{0};
    SDL_GetWindowSize(window_.get(), &size.x, &size.y);
    return size;
}

glm::ivec2 Window::Position() const {
    if (IsFullscreen() || IsMaximized()) {
        return windowedPosition_;
    }
    glm::ivec2 position{0};
    SDL_GetWindowPosition(window_.get(), &position.x, &position.y);
    return position;
}

bool Window::IsMaximized() const {
    return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_MAXIMIZED) != 0;
}

bool Window::Visible() const {
    const Uint32 flags = SDL_GetWindowFlags(window_.get());
    return (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

bool Window::Minimized() const {
    return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_MINIMIZED) != 0;
}

bool Window::HasFocus() const {
    return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// Tries the window's own display mode, then the desktop mode of its display, then settles for 60.
// A rate of 0 means SDL does not know it and counts as a failure.
int Window::RefreshRate() const {
    constexpr int kUnknownRate = 60;
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    // A negative index reports an error; the first display is used then.
    const int display = std::max(SDL_GetWindowDisplayIndex(window_.get()), 0);
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return kUnknownRate;
}

bool Window::SetIcon(int width, int height, const std::vector<std::uint8_t>& rgba) {
    // Four bytes per pixel, so a 2 x 2 icon needs exactly 16. The product is formed in size_t to
    // avoid int overflow.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return false;
    }
    // SDL copies the pixels into the window's icon property at once.
    std::vector<std::uint8_t> pixels = rgba;
    // The surface borrows the pixels instead of owning them, so `pixels` has to outlive it. Each
    // row takes width * 4 bytes, without padding.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return false;
    }
    SDL_SetWindowIcon(window_.get(), surface);
    SDL_FreeSurface(surface);
    return true;
}

void Window::AllowScreenSaver(bool allowed) {
    if (allowed) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

bool Window::ScreenSaverAllowed() {
    return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

glm::ivec2 Window::DrawableSize() const {
    glm::ivec2 size{0};
    SDL_GL_GetDrawableSize(window_.get(), &size.x, &size.y);
    return size;
}

bool Window::IsFullscreen() const {
    // SDL's desktop fullscreen flag includes the bit of plain fullscreen, so this test answers
    // true for either kind.
    return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::SetFullscreen(bool fullscreen) {
    if (fullscreen == IsFullscreen()) {
        return;
    }
    if (fullscreen) {
        // Must come before the switch, while the window still has its windowed geometry.
        RememberWindowedSize();
    }
    SDL_SetWindowFullscreen(window_.get(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullscreen) {
        // Puts back the remembered size, as the switch itself may leave another one.
        SDL_SetWindowSize(window_.get(), windowedSize_.x, windowedSize_.y);
    }
}

// Returns whether the wish was met. If turning it on fails, the interval falls back to 0, vsync_
// is false and so is the result; turning it off returns true.
bool Window::SetVsync(bool on) {
    if (on && SDL_GL_SetSwapInterval(1) == 0) {
        vsync_ = true;
        return true;
    }
    SDL_GL_SetSwapInterval(0);
    vsync_ = false;
    return !on;
}

}  // namespace pz
