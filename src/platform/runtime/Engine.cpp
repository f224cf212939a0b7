#include "platform/runtime/Engine.h"

#include "platform/audio/AudioDeviceFactory.h"
#include "platform/base/Console.h"
#include "platform/physics/Physics.h"
#include "platform/render/SpriteLoader.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiSystem.h"

namespace pz {

Engine::Engine(Console& console, EngineOptions options)
    : console_(&console),
      context_(console, scheduler_, random_),
      audio_(MakeNullAudio()),
      scene_(context_),
      templates_(scene_),
      assets_(options.assetsDir, console),
      random_(options.seed),
      physics_(std::make_unique<Physics>(scene_)),
      ui_(std::make_unique<UiSystem>()),
      sprites_(std::make_unique<SpriteLoader>(options.assetsDir, console)) {
    SetViewport(options.viewportWidth, options.viewportHeight);
    ProvideServices();
    scheduler_.SetErrorHandler([this](const std::string& message) { console_->Error(message); });
    // First service: the interface's pointer events reach it before any update.
    AddFrameService([this] { ui_->DispatchPointerEvents(context_); });
    AddFrameService([this] { audio_->Update(); });
}

std::unique_ptr<AudioDevice> Engine::MakeNullAudio() {
    return MakeNullAudioDevice(*console_, [this] { return context_.Time(); });
}

void Engine::SetAudioDevice(std::unique_ptr<AudioDevice> device) {
    audio_ = device ? std::move(device) : MakeNullAudio();
    context_.Provide<AudioDevice>(*audio_);
}

// The services a component finds through its context, by type.
void Engine::ProvideServices() {
    context_.Provide<Engine>(*this);
    context_.Provide<Scene>(scene_);
    context_.Provide<Input>(input_);
    context_.Provide<Assets>(assets_);
    context_.Provide<Templates>(templates_);
    context_.Provide<Physics>(*physics_);
    context_.Provide<UiSystem>(*ui_);
    context_.Provide<SpriteLoader>(*sprites_);
    context_.Provide<AudioDevice>(*audio_);
}

// Members go in reverse order: physics, templates and the processes (whose
// frames may hold handles) before the scene and its objects.
Engine::~Engine() = default;

void Engine::SetViewport(int width, int height) {
    context_.SetViewport(width > 0 ? width : 1, height > 0 ? height : 1);
}

// The frame order, written down once:
//   1. input (fed by the runner before this call, the controllers' presses
//      turned into keys here; cleared at the very end),
//      then the frame services, the interface's pointer events first
//   2. physics steps
//   3. first-frame hooks (Start) of components that have not started
//   4. per-frame updates
//   5. resumption of processes
//   6. rendering
//   7. end-of-frame destruction; the processes of destroyed owners end with
//      them, after OnDestroy and before the owners' memory goes
void Engine::RunFrame(double frameTime) {
    const std::uint64_t frame = context_.FrameCount() + 1;
    const double time = context_.Time() + frameTime;
    context_.SetClock(frame, time, static_cast<float>(frameTime));
    scheduler_.SetClock(frame, time);
    gamepad_.Step(time, input_);

    for (const auto& service : services_) {
        service();
    }
    physics_->Step(frameTime);
    scene_.RunStartHooks();
    scene_.RunUpdates();
    scheduler_.ResumeDue();
    if (render_) {
        render_();
    }
    scene_.ProcessDestroys(context_.Time());
    scheduler_.StopOrphans();
    input_.EndFrame();
}

}  // namespace pz
