/*
 * Keeps one node of the scene tree: its active switch, its place under a parent, its children and
 * its components. The effective active state is not stored but worked out from the parent chain on
 * demand. Component hooks are started here only on a live object, so a template can be built and
 * edited with the same calls without waking anything. Moving a node passes its owning pointer
 * through the scene, which detaches it and adopts it again.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>

#include "platform/scene/Scene.h"

namespace pz {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {
    scene.Registry().Register(*this);
}

// Cleared by hand because members die in reverse order of declaration, which would take
// components_ before children_.
SceneObject::~SceneObject() {
    // Children first, then our own components, while our handle still resolves.
    children_.clear();
    components_.clear();
}

SceneContext& SceneObject::Context() const {
    return scene_->Context();
}

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        if (!o->active_) {
            return false;
        }
    }
    return true;
}

void SceneObject::SetActive(bool active) {
    if (active_ == active) {
        return;
    }
    // The effective state is compared, not the switch: under an inactive parent it is false before
    // and after, so no hook runs.
    const bool wasActive = ActiveInHierarchy();
    active_ = active;
    if (live_ && wasActive != ActiveInHierarchy()) {
        NotifyActivation(wasActive);
    }
}

void SceneObject::NotifyActivation(bool wasActive) {
    // Only objects whose own switch is on follow their parent's change.
    for (const auto& component : components_) {
        if (!component->IsEnabled()) {
            continue;
        }
        if (wasActive) {
            component->OnDisable();
        } else {
            component->OnEnable();
        }
    }
    for (const auto& child : children_) {
        if (child->active_) {
            child->NotifyActivation(wasActive);
        }
    }
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_) {
        return;
    }
    for (SceneObject* p = parent; p != nullptr; p = p->parent_) {
        if (p == this) {
            return;  // would make a cycle
        }
    }
    // Read before Detach, because these values are computed through the current parent.
    const glm::vec3 worldPosition = transform_.WorldPosition();
    const glm::quat worldRotation = transform_.WorldRotation();
    const glm::vec3 worldScale = transform_.LossyScale();
    std::unique_ptr<SceneObject> self = scene_->Detach(*this);
    if (!self) {
        return;  // a template root is owned elsewhere and cannot move
    }
    scene_->Adopt(std::move(self), parent);
    if (keepWorld) {
        transform_.SetWorldPosition(worldPosition);
        transform_.SetWorldRotation(worldRotation);
        // Undoes the new parent's scale per axis: world scale 6 under a parent scale of 2 stores
        // 3. A zero axis cannot be divided by and takes the world scale as it is.
        glm::vec3 parentScale = parent ? parent->GetTransform().LossyScale() : glm::vec3(1.0f);
        for (int axis = 0; axis < 3; ++axis) {
            transform_.localScale_[axis] =
                parentScale[axis] == 0.0f ? worldScale[axis] : worldScale[axis] / parentScale[axis];
        }
    }
}

SceneObject* SceneObject::FindInTree(std::string_view name) {
    if (name_ == name) {
        return this;
    }
    for (const auto& child : children_) {
        if (SceneObject* found = child->FindInTree(name)) {
            return found;
        }
    }
    return nullptr;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component& added = *component;
    added.owner_ = this;
    scene_->Registry().Register(added);
    components_.push_back(std::move(component));
    // Awake runs even on an inactive object. The test for OnEnable comes after it, since Awake may
    // change either switch.
    if (live_) {
        added.awoken_ = true;
        added.Awake();
        if (added.IsEnabled() && ActiveInHierarchy()) {
            added.OnEnable();
        }
    }
}

}  // namespace pz
