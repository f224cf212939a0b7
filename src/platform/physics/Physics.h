#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "platform/scene/Gravity.h"
#include "platform/scene/Ref.h"

namespace pz {

class Scene;
class SceneObject;

struct RaycastHit {
    Ref<SceneObject> object;
    glm::vec3 point{0.0f};
    float distance = 0.0f;
};

// What a component hears when a collision of its object begins.
struct Collision {
    Ref<SceneObject> other;
    int otherLayer = 0;
};

// Rigid-body physics of the scene's colliders, stepped at a fixed rate.
// Before every step the world takes in the scene as it is (new, removed,
// moved, rescaled, activated or deactivated colliders); after it dynamic
// bodies move their objects and begun contacts are delivered.
class Physics {
  public:
    explicit Physics(Scene& scene);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // Advances by whole fixed steps covering `frameTime` (the remainder is
    // carried to the next frame).
    void Step(double frameTime);
    // Nearest hit along the ray, unlimited length, only colliders whose
    // object is on `layer` and active. Sees colliders placed this frame.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      int layer) const;

    // Bodies and static colliders currently in the world.
    std::size_t BodyCount() const;

    static constexpr double kFixedStep = 1.0 / 60.0;
    static constexpr float kGravity = ::pz::kGravity;  // along y
    static constexpr float kRayLength = 10000.0f;

  private:
    friend class RigidBody;
    friend class BoxCollider;
    // Called when a collider or rigid body enters the running scene.
    void Track(SceneObject& object);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pz
