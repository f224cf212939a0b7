#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace pz {

class SceneObject;

// Placement of a scene object relative to its parent. World values are
// derived by walking up the parents; the board is small enough that caching
// would buy nothing and could only go stale.
class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}

    const glm::vec3& LocalPosition() const { return localPosition_; }
    const glm::quat& LocalRotation() const { return localRotation_; }
    const glm::vec3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p) { localPosition_ = p; }
    void SetLocalRotation(const glm::quat& r) { localRotation_ = r; }
    void SetLocalScale(const glm::vec3& s) { localScale_ = s; }

    glm::mat4 LocalMatrix() const;
    glm::mat4 WorldMatrix() const;
    glm::vec3 WorldPosition() const;
    glm::quat WorldRotation() const;
    glm::vec3 LossyScale() const;  // product of the scales up the tree
    void SetWorldPosition(const glm::vec3& p);
    void SetWorldRotation(const glm::quat& r);
    void Translate(const glm::vec3& worldDelta) { SetWorldPosition(WorldPosition() + worldDelta); }

    SceneObject& Owner() const { return *owner_; }

  private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* owner_;  // the transform is a part of its owner
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

}  // namespace pz
