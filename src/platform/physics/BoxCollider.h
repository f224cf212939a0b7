#pragma once

#include <glm/glm.hpp>

#include "platform/scene/Component.h"

namespace pz {

// A box in the object's local frame, scaled with the object. Without a
// RigidBody on the same object it is a static collider that still follows
// its transform. Its collision layer is the object's layer.
class BoxCollider final : public Component {
    PZ_COMPONENT(BoxCollider)

  public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    void Awake() override;
};

}  // namespace pz
