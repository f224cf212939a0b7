#include "platform/runtime/Engine.h"

#include "platform/scene/Component.h"
#include "platform/base/Console.h"
#include "platform/audio/null/NullAudioDevice.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"
#include "platform/render/SpriteLoader.h"
#include "platform/ui/UiSystem.h"

namespace pz {

Engine::Engine(Console& console, EngineOptions options)
    : console_(&console),
      audio_(MakeNullAudio()),
      scene_(*this),
      templates_(scene_),
      assets_(options.assetsDir, console),
      random_(options.seed),
      physics_(std::make_unique<Physics>(scene_)),
      ui_(std::make_unique<UiSystem>()),
      sprites_(std::make_unique<SpriteLoader>(options.assetsDir, console)),
      viewportWidth_(options.viewportWidth),
      viewportHeight_(options.viewportHeight) {
    scheduler_.SetErrorHandler([this](const std::string& message) { console_->Error(message); });
    // First service: the interface's pointer events reach it before any update.
    AddFrameService([this] { ui_->DispatchPointerEvents(*this); });
    AddFrameService([this] { audio_->Update(); });
}

std::unique_ptr<AudioDevice> Engine::MakeNullAudio() {
    return std::make_unique<NullAudioDevice>(*console_, [this] { return time_; });
}

void Engine::SetAudioDevice(std::unique_ptr<AudioDevice> device) {
    audio_ = device ? std::move(device) : MakeNullAudio();
}

// Members go in reverse order: physics, templates and the processes (whose
// frames may hold handles) before the scene and its objects.
Engine::~Engine() = default;

void Engine::SetViewport(int width, int height) {
    viewportWidth_ = width > 0 ? width : 1;
    viewportHeight_ = height > 0 ? height : 1;
}

// The frame order, written down once:
//   1. input (fed by the runner before this call; cleared at the very end),
//      then the frame services, the interface's pointer events first
//   2. physics steps
//   3. first-frame hooks (Start) of components that have not started
//   4. per-frame updates
//   5. resumption of processes
//   6. rendering
//   7. end-of-frame destruction; the processes of destroyed owners end with
//      them, after OnDestroy and before the owners' memory goes
void Engine::RunFrame(double frameTime) {
    ++frame_;
    deltaTime_ = static_cast<float>(frameTime);
    time_ += frameTime;
    scheduler_.SetClock(frame_, time_);

    for (const auto& service : services_) {
        service();
    }
    physics_->Step(frameTime);
    RunStartHooks();
    RunUpdates();
    scheduler_.ResumeDue();
    if (render_) {
        render_();
    }
    scene_.ProcessDestroys(time_);
    scheduler_.StopOrphans();
    input_.EndFrame();
}

void Engine::RunStartHooks() {
    scratch_.clear();
    scene_.CollectComponents(scratch_);
    for (const Ref<Component>& ref : scratch_) {
        Component* component = ref.Get();
        if (component != nullptr && !component->started_ && component->IsActiveAndEnabled() &&
            !component->GetSceneObject().IsDestroying()) {
            component->started_ = true;
            component->Start();
        }
    }
}

void Engine::RunUpdates() {
    scratch_.clear();
    scene_.CollectComponents(scratch_);
    for (const Ref<Component>& ref : scratch_) {
        Component* component = ref.Get();
        // Components created during this frame's updates start next frame.
        if (component != nullptr && component->started_ && component->IsActiveAndEnabled()) {
            component->Update();
        }
    }
}

}  // namespace pz
