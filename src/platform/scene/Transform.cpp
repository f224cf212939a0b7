/*
 * Derives world placement from local position, rotation and scale by walking up the owner's
 * parents. Nothing is cached, so a change in a parent shows in the next read, at the cost of a
 * climb to the root. The setters go the other way and take the parent's part out before storing a
 * local value.
 */
#include "platform/scene/Transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/SceneObject.h"

namespace pz {

glm::mat4 Transform::LocalMatrix() const {
    // Scale applies to a point first, then rotation, then translation: x = 1 with scale 2 and
    // position 5 lands at 7.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::WorldMatrix() const {
    const SceneObject* parent = owner_->Parent();
    return parent ? parent->GetTransform().WorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Transform::WorldPosition() const {
    const SceneObject* parent = owner_->Parent();
    if (parent == nullptr) {
        return localPosition_;
    }
    // The object's own rotation and scale do not move its origin, so the parent's matrix is
    // enough.
    return glm::vec3(parent->GetTransform().WorldMatrix() * glm::vec4(localPosition_, 1.0f));
}

glm::quat Transform::WorldRotation() const {
    const SceneObject* parent = owner_->Parent();
    return parent ? parent->GetTransform().WorldRotation() * localRotation_ : localRotation_;
}

// Multiplies per axis and ignores rotation, so it is only approximate below a rotated parent with
// uneven scale.
glm::vec3 Transform::LossyScale() const {
    const SceneObject* parent = owner_->Parent();
    return parent ? parent->GetTransform().LossyScale() * localScale_ : localScale_;
}

void Transform::SetWorldPosition(const glm::vec3& p) {
    const SceneObject* parent = owner_->Parent();
    if (parent == nullptr) {
        localPosition_ = p;
        return;
    }
    const glm::mat4 parentWorld = parent->GetTransform().WorldMatrix();
    // The determinant is the product of the scales, so a uniform scale below about 0.0001 counts
    // as nothing.
    if (std::abs(glm::determinant(parentWorld)) < 1e-12f) {
        // A parent shrunk to nothing (a building growing in) has no inverse;
        // keep the offset from its origin instead of writing NaNs.
        localPosition_ = p - glm::vec3(parentWorld[3]);
        return;
    }
    localPosition_ = glm::vec3(glm::inverse(parentWorld) * glm::vec4(p, 1.0f));
}

void Transform::SetWorldRotation(const glm::quat& r) {
    const SceneObject* parent = owner_->Parent();
    // World is parent times local, so the inverse goes on the left: 120 degrees wanted under a
    // parent at 90 about the same axis stores 30.
    localRotation_ = parent ? glm::inverse(parent->GetTransform().WorldRotation()) * r : r;
}

}  // namespace pz
