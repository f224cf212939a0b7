#pragma once

#include <memory>
#include <string>

#include "platform/scene/Object.h"
#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"
#include "platform/scene/References.h"

namespace pz {

class CloneMap;
class SceneContext;
class SceneObject;
class Transform;
struct Collision;

// Base of every behaviour and data component on a scene object. The hooks
// mirror the frame order written down in Engine::RunFrame (runtime/).
class Component : public Object {
  public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    SceneObject& GetSceneObject() const { return *owner_; }
    Transform& GetTransform() const;
    // The clock, the scheduler, the console and the engine's services.
    SceneContext& Context() const;

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Starts a process owned by this component: it runs at once up to its
    // first wait and ends, without further steps, when this component's
    // scene object is destroyed.
    ProcessRef StartProcess(Process process);

    // Deep copy for templates; CloneMap then redirects internal handles.
    virtual std::unique_ptr<Component> Clone() const = 0;
    // Redirects the listed handles (VisitReferences) that point inside the
    // cloned tree. A class overrides it only for a rule of its own.
    virtual void Remap(const CloneMap& map);
    // Every handle field of the class, as listed once with PZ_REFERENCES.
    virtual void VisitReferences(ReferenceVisitor&) {}

    // Hooks. Awake and OnEnable run when the component enters the scene;
    // Start before its first update; OnDestroy when its object goes.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}

    bool HasStarted() const { return started_; }

  private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* owner_ = nullptr;  // set when attached; the owner outlives us
    bool enabled_ = true;
    bool started_ = false;
    bool awoken_ = false;
};

// Gives a component class its Clone() through its copy constructor.
#define PZ_COMPONENT(ClassName)                               \
  public:                                                     \
    std::unique_ptr<::pz::Component> Clone() const override { \
        return std::make_unique<ClassName>(*this);            \
    }                                                         \
                                                              \
  private:

}  // namespace pz
