#include "board/Building.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/glm.hpp>

#include "board/PlacementParticle.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/CloneMap.h"

namespace pz {

namespace {
constexpr int kTileLayer = 9;
constexpr float kShadowFullScale = 0.2f;
constexpr float kFallAwaySpeed = 5.0f;
// Shorter than the pause before a merge moves buildings, so that a shake
// never meets a merge; along world x + z, which is straight across the
// screen in the game's view.
constexpr float kShakeSeconds = 0.26f;
constexpr float kShakeCycles = 3.0f;
constexpr float kShakeAmplitude = 0.045f;
const glm::vec3 kShakeAxis = glm::normalize(glm::vec3(1.0f, 0.0f, 1.0f));
}  // namespace

PZ_REFERENCES(Building, Entity, shadowObject)

void Building::Remap(const CloneMap& map) {
    // The shadow is only ours while it hangs under us; a clone made while
    // the original falls must not steer the original's shadow.
    if (shadowObject.Get() != nullptr && map.Find(shadowObject.Get()) == nullptr) {
        shadowObject = {};
    }
    shaking_ = false;  // the shake is the original's process
    Entity::Remap(map);
}

void Building::SetShadow(float yPosition) {
    SceneObject* shadow = shadowObject.Get();
    if (shadow == nullptr) {
        isPlaced = false;
        return;
    }
    shadow->SetParent(nullptr, true);
    const glm::vec3 here = GetTransform().WorldPosition();
    shadow->GetTransform().SetWorldPosition({here.x, yPosition, here.z});
    shadow->GetTransform().SetLocalScale(glm::vec3(0.0f));
    isPlaced = false;
}

void Building::Update() {
    if (isPlaced) {
        return;
    }
    SceneObject* shadow = shadowObject.Get();
    if (shadow == nullptr) {
        return;
    }
    Transform& shadowTransform = shadow->GetTransform();
    const glm::vec3 here = GetTransform().WorldPosition();
    shadowTransform.SetWorldPosition({here.x, shadowTransform.WorldPosition().y, here.z});
    const float d = std::clamp(glm::distance(here, shadowTransform.WorldPosition()), 0.0f, 1.0f);
    shadowTransform.SetLocalScale(glm::vec3((1.0f - d) * kShadowFullScale));
}

void Building::OnCollisionEnter(const Collision& collision) {
    if (!isPlaced && collision.otherLayer == kTileLayer) {
        RaiseEvent(EventManager() ? EventManager()->OnBuildingPlaced : nullptr);
        InstantiateEntity<PlacementParticle>();
        Scene& scene = GetEngine().GetScene();
        if (auto* body = GetSceneObject().GetComponent<RigidBody>()) {
            scene.DestroyComponent(*body);
        }
        if (auto* collider = GetSceneObject().GetComponent<BoxCollider>()) {
            scene.DestroyComponent(*collider);
        }
    }
    if (SceneObject* shadow = shadowObject.Get()) {
        shadow->SetParent(&GetSceneObject(), true);
    }
    isPlaced = true;
}

void Building::OnDestroy() {
    // A detached shadow is a root of the scene: it must go with us.
    if (SceneObject* shadow = shadowObject.Get(); shadow && shadow->Parent() != &GetSceneObject()) {
        GetEngine().GetScene().Destroy(*shadow);
    }
    Entity::OnDestroy();
}

Process Building::FallingAnimation(float delay) {
    co_await WaitSeconds{delay};
    for (;;) {
        GetTransform().Translate(glm::vec3(0.0f, -1.0f, 0.0f) * GetEngine().DeltaTime() *
                                 kFallAwaySpeed);
        co_await NextFrame{};
    }
}

void Building::Shake() {
    if (shaking_ || !isPlaced) {
        return;
    }
    shaking_ = true;
    StartProcess(ShakeAnimation(GetTransform().WorldPosition()));
}

Process Building::ShakeAnimation(glm::vec3 rest) {
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    float t = 0.0f;
    while (t < kShakeSeconds) {
        const float fade = 1.0f - t / kShakeSeconds;
        const float offset =
            kShakeAmplitude * fade * fade * std::sin(kTwoPi * kShakeCycles * t / kShakeSeconds);
        GetTransform().SetWorldPosition(rest + kShakeAxis * offset);
        co_await NextFrame{};
        t += GetEngine().DeltaTime();
    }
    GetTransform().SetWorldPosition(rest);
    shaking_ = false;
}

}  // namespace pz
