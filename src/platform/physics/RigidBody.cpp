/*
 * Holds a newly set velocity until the physics body collects it, overwriting any earlier
 * uncollected one, and registers the object with the physics world on Awake.
 */
#include "platform/physics/RigidBody.h"

#include "platform/physics/Physics.h"
#include "platform/scene/SceneContext.h"

namespace pz {

void RigidBody::SetVelocity(const glm::vec3& velocity) {
    velocity_ = velocity;
    velocityPending_ = true;
}

void RigidBody::Awake() {
    Context().Get<Physics>().Track(GetSceneObject());
}

bool RigidBody::TakePendingVelocity(glm::vec3& velocity) {
    if (!velocityPending_) {
        return false;
    }
    velocityPending_ = false;
    velocity = velocity_;
    return true;
}

}  // namespace pz
