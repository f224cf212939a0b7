#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"

namespace pz {

class SceneContext;
class Scene;

// A node of the scene: a name, an active switch, a collision layer, a
// transform and components. Parents own their children; the scene owns the
// roots, the template registry owns template trees.
class SceneObject : public Object {
  public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool ActiveSelf() const { return active_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    SceneObject* Parent() const { return parent_; }
    // Moves this object under `parent` (nullptr: a root of the scene). With
    // keepWorld the world placement stays, otherwise the local one.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    std::size_t ChildCount() const { return children_.size(); }
    SceneObject& Child(std::size_t index) const { return *children_.at(index); }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
    // First descendant (depth first, this object included) with that name.
    SceneObject* FindInTree(std::string_view name);

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    void Attach(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* found = dynamic_cast<T*>(c.get())) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> result;
        for (const auto& c : components_) {
            if (auto* found = dynamic_cast<T*>(c.get())) {
                result.push_back(found);
            }
        }
        return result;
    }
    // This object first, then its descendants depth first, active or not.
    template <class T>
    T* GetComponentInChildren() const {
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (const auto& child : children_) {
            if (T* found = child->GetComponentInChildren<T>()) {
                return found;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    Scene& GetScene() const { return *scene_; }
    SceneContext& Context() const;
    // Part of the running scene (templates are not).
    bool IsLive() const { return live_; }
    bool IsDestroying() const { return destroying_; }

  private:
    friend class Scene;
    void NotifyActivation(bool wasActive);

    Scene* scene_;  // the scene outlives every object in it
    std::string name_;
    bool active_ = true;
    bool live_ = false;
    bool destroying_ = false;
    int layer_ = 0;
    Transform transform_;
    SceneObject* parent_ = nullptr;  // non-owning: the parent owns us
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace pz
