#include "platform/runtime/WindowFrontEnd.h"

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

WindowFrontEnd::WindowFrontEnd(Engine& engine, Console& console, const WindowOptions& options,
                               const FontRequest& fonts)
    : engine_(engine),
      console_(console),
      window_(std::make_unique<Window>(options)),
      font_(std::make_unique<Font>(console, fonts)),
      renderer_(std::make_unique<GlRenderer>(*font_, console)),
      opened_(Clock::now()),
      cpuAtOpen_(ThreadCpuSeconds()) {
    const glm::ivec2 size = window_->DrawableSize();
    engine_.SetViewport(size.x, size.y);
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
    const Clock::time_point start = Clock::now();
    RenderFrame frame = SceneRenderer::Build(engine_.Context());
    frame.ui = engine_.GetUi().BuildDrawList(engine_.Context());
    const Clock::time_point built = Clock::now();
    renderer_->Draw(frame);
    const Clock::time_point drawn = Clock::now();
    if (screenshot_) {
        std::string error;
        if (!SavePng(*screenshot_, renderer_->ReadPixels(), &error)) {
            console_.Error("cannot write the screenshot " + screenshot_->string() + ": " + error);
        }
        screenshot_.reset();
    }
    const Clock::time_point beforeSwap = Clock::now();
    window_->SwapBuffers();
    const Clock::time_point end = Clock::now();

    ++stats_.frames;
    stats_.keptWorldFrames += renderer_->ReusedWorld() ? 1 : 0;
    stats_.keptInterfaceFrames += renderer_->ReusedInterface() ? 1 : 0;
    stats_.buildSeconds += SecondsBetween(start, built);
    stats_.drawSeconds += SecondsBetween(built, drawn);
    stats_.swapSeconds += SecondsBetween(beforeSwap, end);
    stats_.wallSeconds = SecondsBetween(opened_, end);
    stats_.mainThreadCpuSeconds = ThreadCpuSeconds() - cpuAtOpen_;
}

void WindowFrontEnd::RequestScreenshot(std::filesystem::path file) {
    screenshot_ = std::move(file);
}

}  // namespace pz
