#pragma once

#include <glm/glm.hpp>

#include "core/Entity.h"
#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"

namespace pz {

class SceneObject;
class Transform;

// The camera rig: the root of the camera template, with the main camera as a
// child. It shakes the rig for a fraction of a second by random offsets of
// its local position, when a building lands and while the surroundings move.
class IsometricCamera : public Entity {
    PZ_ENTITY(IsometricCamera)

  public:
    // The object that shakes; left empty, the rig's own object.
    Ref<SceneObject> camTransform;
    float shakeDuration = 0.2f;   // starting value of a shake's remaining time
    float shakeAmount = 0.05f;    // radius of the random offset
    float decreaseFactor = 1.0f;  // remaining time used up per second of frame time

    void Awake() override;
    void OnEnable() override;
    void VisitReferences(ReferenceVisitor& visitor) override;

    void StartShake();
    // One shake; none while the player asks for reduced motion. Shakes are not merged: each writes
    // the local position every frame, so the rig rests only when the last one ends.
    Process Shake();

    // The resting local position of camTransform, taken when enabled.
    const glm::vec3& OriginalPos() const { return originalPos; }

  protected:
    const HandlerTable& Handlers() const override;

  private:
    void OnBuildingPlaced();
    Transform* ShakingTransform() const;

    glm::vec3 originalPos{0.0f};
};

}  // namespace pz
