#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/runtime/FrameStats.h"
#include "platform/window/Window.h"

namespace pz {

class Console;
class Engine;
class Font;
class GlRenderer;
struct FontRequest;

// The game on the desktop: the window's events become the engine's input,
// and every frame is drawn into the window. Owns the window, its GL context
// and the renderer; the engine must outlive it.
class WindowFrontEnd {
  public:
    // Throws std::runtime_error when there is no display or no usable GL.
    // The interface is drawn in the typeface `fonts` asks for.
    WindowFrontEnd(Engine& engine, Console& console, const WindowOptions& options,
                   const FontRequest& fonts);
    ~WindowFrontEnd();
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    // Before each frame: events in, viewport size. False once the window
    // was closed.
    bool BeforeFrame();
    // The engine's render step: draws the scene and the interface, writes a
    // requested screenshot, and shows the frame.
    void Render();
    // The next drawn frame is also written to `file` as PNG.
    void RequestScreenshot(std::filesystem::path file);

    Window& GetWindow() { return *window_; }
    // The frames drawn so far: their count, how many reused kept layers,
    // where their time went.
    const FrameStats& Stats() const { return stats_; }
    // The run loop's measure of one whole frame, for Stats().frameSeconds.
    void CountFrameSeconds(double seconds) { stats_.frameSeconds += seconds; }

  private:
    Engine& engine_;
    Console& console_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Font> font_;
    std::unique_ptr<GlRenderer> renderer_;
    std::optional<std::filesystem::path> screenshot_;
    FrameStats stats_;
    std::chrono::steady_clock::time_point opened_;
    double cpuAtOpen_ = 0.0;
};

}  // namespace pz
