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

bool WindowFrontEnd::BeforeFrame() {
    const WindowInput& events = window_->PollEvents();
    if (events.quitRequested) {
        return false;
    }
    Input& input = engine_.GetInput();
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
    renderer_->Draw(frame);
    if (screenshot_) {
        std::string error;
        if (!SavePng(*screenshot_, renderer_->ReadPixels(), &error)) {
            console_.Error("cannot write the screenshot " + screenshot_->string() + ": " + error);
        }
        screenshot_.reset();
    }
    window_->SwapBuffers();
    // Drawn and shown: on a software renderer the swap waits for the
    // picture, so this is what the frame cost.
    const auto shown = Clock::now();
    renderer_->ObserveFrameTime(std::chrono::duration<double>(shown.time_since_epoch()).count(),
                                std::chrono::duration<double>(shown - start).count());
    engine_.SetActiveQuality(renderer_->ActiveQuality());
}

void WindowFrontEnd::RequestScreenshot(std::filesystem::path file) {
    screenshot_ = std::move(file);
}

}  // namespace pz
