#include "platform/physics/BoxCollider.h"

#include "platform/scene/SceneContext.h"
#include "platform/physics/Physics.h"

namespace pz {

void BoxCollider::Awake() { Context().Get<Physics>().Track(GetSceneObject()); }

}  // namespace pz
