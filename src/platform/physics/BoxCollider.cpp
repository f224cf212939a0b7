#include "platform/physics/BoxCollider.h"

#include "platform/runtime/Engine.h"
#include "platform/physics/Physics.h"

namespace pz {

void BoxCollider::Awake() { GetEngine().GetPhysics().Track(GetSceneObject()); }

}  // namespace pz
