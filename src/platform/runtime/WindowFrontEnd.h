#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/RenderQuality.h"
#include "platform/render/gl/InterfaceLayerKey.h"
#include "platform/render/gl/WorldLayerKey.h"
#include "platform/runtime/FrameHost.h"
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
class WindowFrontEnd final : public FrameHost {
  public:
    // Throws std::runtime_error when there is no display or no usable GL.
    // The interface is drawn in the typeface `fonts` asks for.
    WindowFrontEnd(Engine& engine, Console& console, const WindowOptions& options,
                   const FontRequest& fonts);
    ~WindowFrontEnd() override;
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    // Before each frame: events in, viewport size, the screensaver as the
    // engine wants it. False once the window was closed.
    bool BeforeFrame() { return TakeEvents(0); }
    bool TakeEvents(int waitMs) override;
    bool Visible() const override { return window_->Visible(); }
    bool LastFrameKept() const override { return lastFrameKept_; }
    int RefreshRate() const override { return window_->RefreshRate(); }
    bool VsyncEnabled() const override { return window_->VsyncEnabled(); }
    // The window's icon from a PNG file; false, with the reason in `error`,
    // when it cannot be read.
    bool SetIcon(const std::filesystem::path& file, std::string& error);
    // Frames shown in the window since it opened.
    std::uint64_t PresentedFrames() const { return presentedFrames_; }
    // The engine's render step: draws the scene and the interface, writes a
    // requested screenshot, and shows the frame; a frame that would show
    // exactly what the window shows already is neither drawn nor shown.
    void Render();
    // The next drawn frame is also written to `file` as PNG.
    void RequestScreenshot(std::filesystem::path file);

    Window& GetWindow() { return *window_; }
    const Window& GetWindow() const { return *window_; }
    // The frames drawn so far: their count, how many reused kept layers,
    // where their time went.
    const FrameStats& Stats() const { return stats_; }
    // The run loop's measure of one whole frame, for Stats().frameSeconds.
    void CountFrameSeconds(double seconds) override { stats_.frameSeconds += seconds; }

  private:
    Engine& engine_;
    Console& console_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Font> font_;
    std::unique_ptr<GlRenderer> renderer_;
    std::optional<std::filesystem::path> screenshot_;
    // What the window shows now, while that is a still picture (no particles).
    WorldLayerKey shownWorld_;
    InterfaceLayerKey shownInterface_;
    bool showsStill_ = false;
    bool redrawNeeded_ = true;
    // The level and the preference the shown picture was drawn at.
    std::optional<QualityLevel> shownLevel_;
    QualityPreference shownPreference_ = QualityPreference::Auto;
    bool lastFrameKept_ = false;
    bool screenSaverAllowed_ = false;  // SDL starts with it off
    std::uint64_t presentedFrames_ = 0;
    using TimePoint = std::chrono::steady_clock::time_point;
    // One frame into the stats: its build, draw and swap times, and which
    // layers it kept (a frame not drawn at all kept both).
    void CountFrame(TimePoint start, TimePoint built, TimePoint drawn, TimePoint beforeSwap,
                    bool keptWorld, bool keptInterface);

    FrameStats stats_;
    std::chrono::steady_clock::time_point opened_;
    double cpuAtOpen_ = 0.0;
};

}  // namespace pz
