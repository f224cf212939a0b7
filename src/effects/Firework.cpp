#include "effects/Firework.h"

#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace pz {

void Firework::Init() {
    Entity::Init();
    particleSystems.clear();
    currentTimeouts.clear();
    timeouts.clear();
    const SceneObject& self = GetSceneObject();
    for (std::size_t i = 0; i < self.ChildCount(); ++i) {
        particleSystems.emplace_back(self.Child(i).GetComponent<ParticleSystem>());
        currentTimeouts.push_back(0.0f);
        timeouts.push_back(NextTimeout());
    }
}

float Firework::NextTimeout() const {
    return GetEngine().GetRandom().Range(TIMEOUT_MIN, TIMEOUT_MAX);
}

void Firework::Update() {
    // The lists are sized at Init; the bound guards against children added later.
    const std::size_t count = std::min(GetSceneObject().ChildCount(), currentTimeouts.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (currentTimeouts[i] >= timeouts[i]) {
            StartProcess(Process(static_cast<std::int32_t>(i)));
        } else {
            currentTimeouts[i] += GetEngine().DeltaTime();
        }
    }
}

// The first step resets the child's counter before Update moves on, so an
// expired child is launched once.
::pz::Process Firework::Process(std::int32_t i) {
    const auto index = static_cast<std::size_t>(i);
    currentTimeouts[index] = 0.0f;
    timeouts[index] = NextTimeout();
    if (ParticleSystem* burst = particleSystems[index].Get()) {
        burst->Play();
    }
    co_await WaitSeconds{BANG_DELAY};
    if (const GameEventManager* manager = EventManager()) {
        RaiseEvent(manager->OnFireworkCreated);
    }
}

}  // namespace pz
