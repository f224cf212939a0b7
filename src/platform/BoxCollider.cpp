/*
 * Registers the collider's scene object with the engine's physics on Awake.
 */
#include "platform/BoxCollider.h"

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace pz {

void BoxCollider::Awake() { GetEngine().GetPhysics().Track(GetSceneObject()); }

}  // namespace pz
