/*
 * Passes a component's requests for its transform, services and processes through its owning
 * object, and turns a real change of the enabled flag into an OnEnable or OnDisable call.
 */
#include "platform/scene/Component.h"

#include "platform/scene/SceneContext.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Scheduler.h"

namespace pz {

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}

SceneContext& Component::Context() const {
    return owner_->Context();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // With an unattached, non-live or inactive owner only the flag changes; for a clone not yet
    // live, Scene::MakeLive reads it after Awake.
    if (owner_ != nullptr && owner_->IsLive() && owner_->ActiveInHierarchy()) {
        if (enabled) {
            OnEnable();
        } else {
            OnDisable();
        }
    }
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && owner_ != nullptr && owner_->ActiveInHierarchy();
}

ProcessRef Component::StartProcess(Process process) {
    return Context().GetScheduler().Adopt(std::move(process), Ref<Component>(this), true);
}

}  // namespace pz
