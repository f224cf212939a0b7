#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/ObjectRegistry.h"
#include "platform/scene/Ref.h"
#include "platform/scene/References.h"

namespace pz {

class CloneMap;
class Component;
class SceneContext;
class SceneObject;

// The running scene: root objects, cloning, and destruction, which always
// takes effect at the end of a frame and takes the whole subtree along.
class Scene {
  public:
    explicit Scene(SceneContext& context);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A new, empty object in the running scene (or, under a template
    // object, a new part of that template).
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // A tree that is not part of the running scene (templates).
    std::unique_ptr<SceneObject> CreateDetached(std::string name);

    // Deep copy of `original` under `parent` (nullptr: a root). Handles that
    // point inside the copied tree are redirected to the copy; the copy's
    // name gets "(Clone)". keepWorld: the original's world placement becomes
    // the copy's world placement; otherwise its local placement is kept
    // relative to the new parent.
    SceneObject& Instantiate(const SceneObject& original, SceneObject* parent, bool keepWorld);
    // Clones `original` as Instantiate does, but the copy never enters the
    // scene and is dropped at once: every listed handle of the copy that
    // still points into `original` (a clone that would steer its template).
    std::vector<StrayReference> FindStrayReferences(const SceneObject& original);

    // Destruction at the end of the frame in which `delaySeconds` have passed.
    void Destroy(SceneObject& object, double delaySeconds = 0.0);
    // Removes one component from its object at the end of this frame (its
    // OnDestroy runs first); the object and its other components stay.
    void DestroyComponent(Component& component);
    // Steps 3 and 4 of the engine's frame: Start of every active component
    // that has not started, then Update of every started one.
    void RunStartHooks();
    void RunUpdates();
    // Runs the due destructions; called once per frame by the engine.
    void ProcessDestroys(double now);

    // Any live object with that name, depth first from the roots.
    SceneObject* Find(std::string_view name) const;
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
    // Every component on a live object, scene order (depth first).
    void CollectComponents(std::vector<Ref<Component>>& out) const;
    std::size_t LiveObjectCount() const;

    ObjectRegistry& Registry() { return registry_; }
    SceneContext& Context() const { return *context_; }
    double Now() const;

  private:
    friend class SceneObject;
    std::unique_ptr<SceneObject> CloneTree(const SceneObject& original, CloneMap& map);
    void MakeLive(SceneObject& object);
    void DestroyNow(SceneObject& object);
    bool DestroyPendingComponents();
    void DestroyComponentNow(Component& component);
    std::unique_ptr<SceneObject> Detach(SceneObject& object);
    void Adopt(std::unique_ptr<SceneObject> object, SceneObject* parent);

    SceneContext* context_;
    ObjectRegistry registry_;  // declared first: destroyed after the objects
    std::vector<std::unique_ptr<SceneObject>> roots_;
    struct PendingDestroy {
        Ref<SceneObject> object;
        double when;
    };
    std::vector<PendingDestroy> pending_;
    std::vector<Ref<Component>> pendingComponents_;
    std::vector<Ref<Component>> scratch_;  // reused every frame
};

}  // namespace pz
