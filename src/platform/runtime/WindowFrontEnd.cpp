#include "platform/runtime/WindowFrontEnd.h"

#include <chrono>

#include "platform/base/Console.h"
#include "platform/render/Font.h"
#include "platform/render/ImageIo.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiSystem.h"

namespace pz {

WindowFrontEnd::WindowFrontEnd(Engine& engine, Console& console, const WindowOptions& options,
                               const FontRequest& fonts)
    : engine_(engine),
      console_(console),
      window_(std::make_unique<Window>(options)),
      font_(std::make_unique<Font>(console, fonts)),
      renderer_(std::make_unique<GlRenderer>(*font_, console, engine.GetQualityPreference())) {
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
    if (events.quitRequested) {
        return false;
    }
    // The window system may have lost the picture (uncovered, mapped again).
    if (events.exposed || !window_->Visible()) {
        redrawNeeded_ = true;
    }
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
    if (events.pointerWentDown) {
        input.MovePointer(events.pointer);
        input.PressPointer();
    }
    if (events.pointerWentUp) {
        input.ReleasePointer();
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
    if (events.width > 0 && events.height > 0) {
        engine_.SetViewport(events.width, events.height);
    }
    return true;
}

void WindowFrontEnd::Render() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    renderer_->SetQualityPreference(engine_.GetQualityPreference());
    RenderFrame frame = SceneRenderer::Build(engine_.Context());
    frame.ui = engine_.GetUi().BuildDrawList(engine_.Context());
    // The window still shows this very picture: drawing and presenting it
    // again would change nothing on screen but the CPU's load.
    // A new quality level changes the picture of the same frame.
    const bool sameLevel = shownLevel_ == renderer_->ActiveQuality() &&
                           shownPreference_ == engine_.GetQualityPreference();
    const bool unchanged = showsStill_ && !redrawNeeded_ && !screenshot_ && sameLevel &&
                           frame.particles.empty() && shownWorld_.Matches(frame) &&
                           shownInterface_.Matches(frame);
    lastFrameKept_ = unchanged;
    if (unchanged) {
        return;
    }
    renderer_->Draw(frame);
    shownWorld_.Remember(frame);
    shownInterface_.Remember(frame);
    showsStill_ = frame.particles.empty();
    redrawNeeded_ = false;
    shownLevel_ = renderer_->ActiveQuality();
    shownPreference_ = engine_.GetQualityPreference();
    if (screenshot_) {
        std::string error;
        if (!SavePng(*screenshot_, renderer_->ReadPixels(), &error)) {
            console_.Error("cannot write the screenshot " + screenshot_->string() + ": " + error);
        }
        screenshot_.reset();
    }
    window_->SwapBuffers();
    ++presentedFrames_;
    // Drawn and shown: on a software renderer the swap waits for the
    // picture, so this is what the frame cost.
    const auto shown = Clock::now();
    renderer_->ObserveFrameTime(std::chrono::duration<double>(shown.time_since_epoch()).count(),
                                std::chrono::duration<double>(shown - start).count());
    engine_.SetActiveQuality(renderer_->ActiveQuality());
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
    screenshot_ = std::move(file);
}

}  // namespace pz
