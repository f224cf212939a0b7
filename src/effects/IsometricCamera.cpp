/*
 * Jitters an object around a stored resting position, on request or on the OnBuildingPlaced event.
 * Awake settles which object moves and OnEnable then stores its position, so both must precede a
 * shake. Every shake runs as its own process around that shared position.
 */
#include "effects/IsometricCamera.h"

#include "core/AnimationSettings.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace pz {

void IsometricCamera::Awake() {
    if (!camTransform) {
        camTransform = &GetSceneObject();
    }
}

void IsometricCamera::OnEnable() {
    if (const Transform* shaking = ShakingTransform()) {
        originalPos = shaking->LocalPosition();
    }
}

PZ_REFERENCES(IsometricCamera, Entity, camTransform)

const HandlerTable& IsometricCamera::Handlers() const {
    static const HandlerTable table = HandlerTable::Of<IsometricCamera>({
        {"OnBuildingPlaced", &IsometricCamera::OnBuildingPlaced},
    });
    return table;
}

void IsometricCamera::OnBuildingPlaced() {
    StartShake();
}

void IsometricCamera::StartShake() {
    StartProcess(Shake());
}

// Looked up afresh for each write, since the object may be gone after a wait; null then skips the
// write.
Transform* IsometricCamera::ShakingTransform() const {
    SceneObject* object = camTransform.Get();
    return object != nullptr ? &object->GetTransform() : nullptr;
}

Process IsometricCamera::Shake() {
    if (AnimationSettings::IsMotionReduced(Context())) {
        co_return;  // the player asked for a still camera
    }
    Engine& engine = GetEngine();
    float remaining = shakeDuration;
    while (remaining > 0.0f) {
        // Added to the resting position, not the current one, so offsets never accumulate.
        const glm::vec3 offset = engine.GetRandom().InsideUnitSphere() * shakeAmount;
        if (Transform* shaking = ShakingTransform()) {
            shaking->SetLocalPosition(originalPos + offset);
        }
        // Needs a positive decreaseFactor to end: 0.2 at factor 1 with 0.1 s frames gives two
        // offsets.
        remaining -= engine.DeltaTime() * decreaseFactor;
        co_await NextFrame{};
    }
    if (Transform* shaking = ShakingTransform()) {
        shaking->SetLocalPosition(originalPos);
    }
    co_await NextFrame{};
}

}  // namespace pz
