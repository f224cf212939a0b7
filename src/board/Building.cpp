#include "board/Building.h"

#include <algorithm>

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
}  // namespace

PZ_REFERENCES(Building, Entity, shadowObject)

void Building::Remap(const CloneMap& map) {
    // The shadow is only ours while it hangs under us; a clone made while
    // the original falls must not steer the original's shadow.
    if (shadowObject.Get() != nullptr && map.Find(shadowObject.Get()) == nullptr) {
        shadowObject = {};
    }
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

}  // namespace pz
