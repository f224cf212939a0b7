/*
 * Registers the collider's object with Physics, where tracking it again changes nothing.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/physics/Physics.h"
#include "platform/scene/SceneContext.h"

namespace pz {

void BoxCollider::Awake() {
    Context().Get<Physics>().Track(GetSceneObject());
}

}  // namespace pz
