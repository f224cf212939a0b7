#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Ref.h"

namespace pz {

class Console;
class RigidBody;
class SceneObject;

// The Bullet side of one scene object that has box colliders or a rigid
// body: a compound shape of its enabled boxes and one Bullet body. The body
// is rebuilt whenever its shape, its mass or its kind (static, kinematic,
// dynamic) changes, and leaves the world while its object is inactive or
// shrunk to nothing.
class PhysicsBody {
  public:
    PhysicsBody(SceneObject& object, std::uint64_t id, btDiscreteDynamicsWorld& world,
                Console& console);
    ~PhysicsBody();
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;

    // Takes in the object as it is now. False once the object is gone or has
    // neither colliders nor a rigid body: the caller then drops this body.
    bool Sync();
    // After a step: a dynamic body moves its object, the rigid body learns
    // its velocity.
    void WriteBack();

    std::uint64_t Id() const { return id_; }
    const Ref<SceneObject>& ObjectRef() const { return object_; }
    bool InWorld() const { return inWorld_; }
    // Whether a ray looking for `layer` may hit this body now.
    bool RayTarget(int layer) const;
    // Distance along the ray (unit direction) to the nearest face of one of
    // the boxes that the ray enters at or after its origin.
    std::optional<float> RayEntry(const glm::vec3& origin, const glm::vec3& direction) const;

  private:
    enum class Kind { Static, Kinematic, Dynamic };
    struct Box {
        glm::vec3 center;
        glm::vec3 halfExtents;
        bool operator==(const Box&) const = default;
    };
    // Everything the Bullet body is built from.
    struct Shape {
        Kind kind = Kind::Static;
        float mass = 0.0f;
        std::vector<Box> boxes;
        bool operator==(const Shape&) const = default;
    };

    static bool CanEnter(const SceneObject& object);
    Shape Describe(const SceneObject& object, RigidBody* rigidBody);
    float UsableMass(const SceneObject& object, const RigidBody& rigidBody);
    bool MovedByScript(const SceneObject& object) const;
    void Rebuild(const Shape& wanted, const SceneObject& object);
    void BuildShape(const std::vector<Box>& boxes);
    void CreateBody(const Shape& wanted);
    void Follow(const SceneObject& object);
    void ApplySettings(RigidBody& rigidBody);
    void RememberPlacement(const SceneObject& object);
    void Enter();
    void Leave();
    // Bodies asleep on this one must notice when it moves away or goes.
    void WakeTouching();

    Ref<SceneObject> object_;
    std::uint64_t id_;
    btDiscreteDynamicsWorld* world_;  // owned by Physics, which outlives its bodies
    Console* console_;
    // Declared in this order so the body goes before its shape and the
    // shape before its boxes.
    std::vector<std::unique_ptr<btBoxShape>> boxes_;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    std::optional<Shape> shape_;  // what body_ was built from
    bool inWorld_ = false;
    glm::vec3 writtenPosition_{0.0f};
    glm::quat writtenRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool warnedMass_ = false;
};

}  // namespace pz
