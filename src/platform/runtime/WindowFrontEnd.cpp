/*
 * Connects the engine to a desktop window: TakeEvents passes one batch of window events to the
 * engine's input, and Render later draws the state that results. Render compares each new frame
 * with keys of the picture on screen and skips both drawing and swapping when nothing differs.
 * `redrawNeeded_` links the two halves, as events set it and only a frame really drawn clears it.
 * Each frame, kept or drawn, is added to the stats.
 */
#include "platform/runtime/WindowFrontEnd.h"

#include <chrono>
#include <ctime>

#include "platform/base/Console.h"
#include "platform/render/Font.h"
#include "platform/render/ImageIo.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiSystem.h"

namespace pz {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The calling thread's processor time: what the main thread itself spent,
// whatever the renderer's helper threads do meanwhile.
double ThreadCpuSeconds() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) {
        return 0.0;
    }
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

// Members are built in the order the class declares them: the window comes first because its GL
// context must exist for the renderer, and `opened_` and `cpuAtOpen_` come last, so the stats
// leave out the time spent on setting up.
WindowFrontEnd::WindowFrontEnd(Engine& engine, Console& console, const WindowOptions& options,
                               const FontRequest& fonts)
    : engine_(engine),
      console_(console),
      window_(std::make_unique<Window>(options)),
      font_(std::make_unique<Font>(console, fonts)),
      renderer_(std::make_unique<GlRenderer>(*font_, console, engine.GetQualityPreference())),
      opened_(Clock::now()),
      cpuAtOpen_(ThreadCpuSeconds()) {
    const glm::ivec2 size = window_->DrawableSize();
    engine_.SetViewport(size.x, size.y);
    engine_.SetActiveQuality(renderer_->ActiveQuality());
    console.Info(renderer_->Description() + ", render quality " +
                 std::string(QualityName(renderer_->GetQualityPreference())) + ": " +
                 std::string(QualityName(renderer_->ActiveQuality())));
}

WindowFrontEnd::~WindowFrontEnd() = default;

bool WindowFrontEnd::TakeEvents(int waitMs) {
    const WindowInput& events = waitMs > 0 ? window_->WaitEvents(waitMs) : window_->PollEvents();
    // A close request ends the batch here; none of its other events reach the input.
    if (events.quitRequested) {
        return false;
    }
    // The window system may have lost the picture (uncovered, mapped again).
    if (events.exposed || !window_->Visible()) {
        redrawNeeded_ = true;
    }
    // The window is told only when the engine's wish changes, not on every batch.
    if (engine_.ScreenSaverAllowed() != screenSaverAllowed_) {
        screenSaverAllowed_ = engine_.ScreenSaverAllowed();
        Window::AllowScreenSaver(screenSaverAllowed_);
    }
    Input& input = engine_.GetInput();
    if (events.pointerMoved || events.pointerWentDown || !events.keysWentDown.empty()) {
        input.SetLastDevice(InputDevice::KeyboardMouse);
    }
    for (const GamepadEvent& change : events.gamepad) {
        engine_.GetGamepad().Apply(change);
    }
    if (events.pointerMoved) {
        input.MovePointer(events.pointer);
    }
    // The pointer is moved first so that the press lands at the event's position even without a
    // move in the batch. Press comes before release, so a click that falls within one batch still
    // arrives as both.
    if (events.pointerWentDown) {
        input.MovePointer(events.pointer);
        input.PressPointer();
    }
    if (events.pointerWentUp) {
        input.ReleasePointer();
    }
    if (events.pointerLeft) {
        input.LeavePointer();  // hovers and the building's ghost go with it
    }
    for (const std::string& key : events.keysWentDown) {
        input.PressKey(key);
    }
    for (const std::string& position : events.positionsWentDown) {
        input.PressKeyAt(position);
    }
    input.SetShiftHeld(events.shiftHeld);
    if (events.focusLost) {
        input.LoseFocus();
    }
    input.SetCtrlHeld(events.ctrlHeld);
    // A batch without a usable size keeps the previous viewport.
    if (events.width > 0 && events.height > 0) {
        engine_.SetViewport(events.width, events.height);
    }
    return true;
}

void WindowFrontEnd::Render() {
    const Clock::time_point start = Clock::now();
    // Handed over before the comparison below, which reads the renderer's active level.
    renderer_->SetQualityPreference(engine_.GetQualityPreference());
    RenderFrame frame = SceneRenderer::Build(engine_.Context());
    frame.ui = engine_.GetUi().BuildDrawList(engine_.Context());
    // The window still shows this very picture: drawing and presenting it
    // again would change nothing on screen but the CPU's load.
    // A new quality level changes the picture of the same frame.
    const bool sameLevel = shownLevel_ == renderer_->ActiveQuality() &&
                           shownPreference_ == engine_.GetQualityPreference();
    // A waiting screenshot forces a drawn frame, since its pixels come from the renderer.
    // Particles rule out keeping on both sides: `showsStill_` covers the picture on screen,
    // `frame.particles` the new one.
    const bool unchanged = showsStill_ && !redrawNeeded_ && !screenshot_ && sameLevel &&
                           frame.particles.empty() && shownWorld_.Matches(frame) &&
                           shownInterface_.Matches(frame);
    lastFrameKept_ = unchanged;
    const Clock::time_point built = Clock::now();
    // `built` stands in for the later times, so a kept frame adds nothing to the draw time. It
    // counts in the stats but not in `presentedFrames_`.
    if (unchanged) {
        // The whole picture kept: the cheapest frame of all.
        CountFrame(start, built, built, built, true, true);
        return;
    }
    renderer_->Draw(frame);
    const Clock::time_point drawn = Clock::now();
    shownWorld_.Remember(frame);
    shownInterface_.Remember(frame);
    showsStill_ = frame.particles.empty();
    redrawNeeded_ = false;
    // Recorded before ObserveFrameTime below: should the level change there, the next frame no
    // longer matches and is drawn again.
    shownLevel_ = renderer_->ActiveQuality();
    shownPreference_ = engine_.GetQualityPreference();
    if (screenshot_) {
        std::string error;
        // Read before the swap, after which GL leaves the back buffer's contents undefined. A
        // failed write is reported and the request dropped, so it is not tried again on the next
        // frame.
        if (!SavePng(*screenshot_, renderer_->ReadPixels(), &error)) {
            console_.Error("cannot write the screenshot " + screenshot_->string() + ": " + error);
        }
        screenshot_.reset();
    }
    // A second time stamp after `drawn`, so that writing a screenshot counts as neither draw nor
    // swap time.
    const Clock::time_point beforeSwap = Clock::now();
    window_->SwapBuffers();
    ++presentedFrames_;
    // Drawn and shown: on a software renderer the swap waits for the
    // picture, so this is what the frame cost.
    const Clock::time_point shown = Clock::now();
    renderer_->ObserveFrameTime(std::chrono::duration<double>(shown.time_since_epoch()).count(),
                                SecondsBetween(start, shown));
    engine_.SetActiveQuality(renderer_->ActiveQuality());
    CountFrame(start, built, drawn, beforeSwap, renderer_->ReusedWorld(),
               renderer_->ReusedInterface());
}

void WindowFrontEnd::CountFrame(TimePoint start, TimePoint built, TimePoint drawn,
                                TimePoint beforeSwap, bool keptWorld, bool keptInterface) {
    const Clock::time_point end = Clock::now();
    ++stats_.frames;
    stats_.keptWorldFrames += keptWorld ? 1 : 0;
    stats_.keptInterfaceFrames += keptInterface ? 1 : 0;
    stats_.buildSeconds += SecondsBetween(start, built);
    stats_.drawSeconds += SecondsBetween(built, drawn);
    stats_.swapSeconds += SecondsBetween(beforeSwap, end);
    // Wall and processor time are set as totals since opening rather than summed, so they include
    // what passes between frames.
    stats_.wallSeconds = SecondsBetween(opened_, end);
    stats_.mainThreadCpuSeconds = ThreadCpuSeconds() - cpuAtOpen_;
}

bool WindowFrontEnd::SetIcon(const std::filesystem::path& file, std::string& error) {
    const std::optional<Image> icon = LoadPng(file, &error);
    if (!icon) {
        return false;
    }
    if (!window_->SetIcon(icon->width, icon->height, icon->rgba)) {
        error = "the window system refused it";
        return false;
    }
    return true;
}

void WindowFrontEnd::RequestScreenshot(std::filesystem::path file) {
    // A second request before the next drawn frame replaces the first.
    screenshot_ = std::move(file);
}

}  // namespace pz
