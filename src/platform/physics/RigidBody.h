#pragma once

#include <glm/glm.hpp>

#include "platform/scene/Component.h"

namespace pz {

// Makes its object a moving body. Dynamic bodies are moved by the physics
// world and drive their object's world placement after every step;
// kinematic ones are not moved by physics and follow their transform.
// The shape comes from the object's BoxColliders.
class RigidBody final : public Component {
    PZ_COMPONENT(RigidBody)

  public:
    float mass = 1.0f;
    bool useGravity = true;
    // Buildings land and stay: no bounce, a little damping.
    float friction = 0.6f;
    float restitution = 0.0f;
    float linearDamping = 0.05f;
    float angularDamping = 0.2f;

    void SetKinematic(bool kinematic) { kinematic_ = kinematic; }
    bool IsKinematic() const { return kinematic_; }

    // Linear velocity after the last physics step; a set velocity reads back
    // at once and reaches the body before the next step.
    glm::vec3 Velocity() const { return velocity_; }
    void SetVelocity(const glm::vec3& velocity);

    void Awake() override;

  private:
    friend class PhysicsBody;
    // Hands a velocity set since the last step over to the body, once.
    bool TakePendingVelocity(glm::vec3& velocity);

    bool kinematic_ = false;
    glm::vec3 velocity_{0.0f};
    bool velocityPending_ = false;
};

}  // namespace pz
