/*
 * Owns the scene's object trees and takes components from cloning through their hooks to removal.
 * Instantiate copies a tree, redirects the handles inside the copy, links it into the scene and
 * then wakes its components; the frame passes start and update what hangs below roots_. Destroy
 * only queues a request, which ProcessDestroys carries out later. Hooks may add or remove objects
 * during a pass, so passes walk weak handles collected beforehand and resolve each one at its
 * turn.
 */
#include "platform/scene/Scene.h"

#include <algorithm>

#include "platform/scene/CloneMap.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneContext.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Scheduler.h"

namespace pz {

namespace {
const std::string kCloneSuffix = "(Clone)";

// Lists an object's components before those of its children, which fixes the order of the hooks
// run from this list. Weak handles let a caller skip a component that an earlier hook destroyed.
void CollectTree(const SceneObject& object, std::vector<Ref<Component>>& out) {
    for (const auto& component : object.Components()) {
        out.emplace_back(component.get());
    }
    for (const auto& child : object.Children()) {
        CollectTree(*child, out);
    }
}

// Every component of a fresh copy redirects its handles into the copy.
void RemapTree(SceneObject& copy, const CloneMap& map) {
    std::vector<Ref<Component>> components;
    CollectTree(copy, components);
    for (const Ref<Component>& component : components) {
        component->Remap(map);
    }
}

std::size_t CountTree(const SceneObject& object) {
    std::size_t count = 1;
    for (const auto& child : object.Children()) {
        count += CountTree(*child);
    }
    return count;
}
}  // namespace

Scene::Scene(SceneContext& context) : context_(&context) {}

Scene::~Scene() {
    roots_.clear();
}

double Scene::Now() const {
    return context_->Time();
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *object;
    // A child of a template tree is part of the template, not of the scene.
    ref.live_ = parent == nullptr || parent->IsLive();
    Adopt(std::move(object), parent);
    return ref;
}

std::unique_ptr<SceneObject> Scene::CreateDetached(std::string name) {
    return std::make_unique<SceneObject>(*this, std::move(name));
}

// Copies depth first and records every original object and component with its copy in the map.
// Handles are not redirected here, since one may lead to a part not copied yet; callers run
// RemapTree once the whole tree exists.
std::unique_ptr<SceneObject> Scene::CloneTree(const SceneObject& original, CloneMap& map) {
    auto copy = std::make_unique<SceneObject>(*this, original.Name());
    map.Add(original, *copy);
    copy->active_ = original.active_;
    copy->layer_ = original.layer_;
    copy->transform_.localPosition_ = original.transform_.localPosition_;
    copy->transform_.localRotation_ = original.transform_.localRotation_;
    copy->transform_.localScale_ = original.transform_.localScale_;
    for (const auto& component : original.components_) {
        std::unique_ptr<Component> cloned = component->Clone();
        Component& ref = *cloned;
        // Component's copy constructor carries over only the enabled flag, so the clone starts
        // without an owner, not awoken and not started; the owner must be set here.
        ref.owner_ = copy.get();
        registry_.Register(ref);
        copy->components_.push_back(std::move(cloned));
        map.Add(*component, ref);
    }
    for (const auto& child : original.children_) {
        std::unique_ptr<SceneObject> childCopy = CloneTree(*child, map);
        childCopy->parent_ = copy.get();
        copy->children_.push_back(std::move(childCopy));
    }
    return copy;
}

SceneObject& Scene::Instantiate(const SceneObject& original, SceneObject* parent, bool keepWorld) {
    CloneMap map;
    std::unique_ptr<SceneObject> copy = CloneTree(original, map);
    // Redirected before MakeLive, so that an Awake hook already sees handles into the copy and not
    // into the original.
    RemapTree(*copy, map);
    copy->name_ += kCloneSuffix;
    SceneObject& ref = *copy;
    if (keepWorld) {
        const Transform& source = original.GetTransform();
        const glm::vec3 position = source.WorldPosition();
        const glm::quat rotation = source.WorldRotation();
        const glm::vec3 scale = source.LossyScale();
        // As a root the copy's local values are its world values, so the original's world pose can
        // be written straight in. An original at local x 2 under an unrotated, unscaled parent at
        // x 10 gives a copy at x 12, before SetParent puts it under the new parent.
        Adopt(std::move(copy), nullptr);
        ref.transform_.localPosition_ = position;
        ref.transform_.localRotation_ = rotation;
        ref.transform_.localScale_ = scale;
        if (parent != nullptr) {
            ref.SetParent(parent, true);
        }
    } else {
        Adopt(std::move(copy), parent);
    }
    MakeLive(ref);
    return ref;
}

namespace {
// Notes each handle that still points at an object of the original tree.
class StrayFinder : public ReferenceVisitor {
  public:
    StrayFinder(const CloneMap& map, std::vector<StrayReference>& out) : map_(&map), out_(&out) {}

    void Inspect(const SceneObject& root, const SceneObject& object) {
        for (const auto& component : object.Components()) {
            holderObject_ = PathBelow(root, object);
            holderClass_ = ClassName(*component);
            component->VisitReferences(*this);
        }
        for (const auto& child : object.Children()) {
            Inspect(root, *child);
        }
    }

    Object* Visit(std::string_view field, Object& target) override {
        // The map's keys are the original tree's objects and components.
        if (map_->Find(&target) != nullptr) {
            out_->push_back({holderObject_, holderClass_, std::string(field)});
        }
        return nullptr;
    }

  private:
    // "Root/Child/Part": where the holder sits in the cloned tree.
    static std::string PathBelow(const SceneObject& root, const SceneObject& object) {
        std::string path = object.Name();
        for (const SceneObject* o = &object; o != &root && o->Parent() != nullptr;) {
            o = o->Parent();
            path = o->Name() + "/" + path;
        }
        return path;
    }

    const CloneMap* map_;
    std::vector<StrayReference>* out_;
    std::string holderObject_;
    std::string holderClass_;
};
}  // namespace

// Works on a throwaway copy that is never linked into the scene or made live, so no Awake or
// OnEnable runs. A handle can still be stray after RemapTree when a class's own Remap leaves it
// alone.
std::vector<StrayReference> Scene::FindStrayReferences(const SceneObject& original) {
    CloneMap map;
    std::unique_ptr<SceneObject> copy = CloneTree(original, map);
    RemapTree(*copy, map);
    std::vector<StrayReference> strays;
    StrayFinder(map, strays).Inspect(*copy, *copy);
    return strays;
}

void Scene::MakeLive(SceneObject& object) {
    // Every object of the tree is live before any hook runs, so an Awake
    // may look at its siblings.
    std::vector<SceneObject*> stack{&object};
    std::vector<SceneObject*> order;
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->live_ = true;
        order.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
            stack.push_back(it->get());
        }
    }
    std::vector<Ref<Component>> components;
    CollectTree(object, components);
    // Each component gets Awake and then at once OnEnable before the next one's Awake, so an
    // OnEnable can run before a sibling has awoken. Components that a hook adds are not in this
    // list.
    for (const Ref<Component>& ref : components) {
        Component* component = ref.Get();
        if (component == nullptr || component->awoken_) {
            continue;
        }
        // Set before the hook, so a nested MakeLive over the same tree does not wake the component
        // twice.
        component->awoken_ = true;
        component->Awake();
        if (component->IsEnabled() && component->GetSceneObject().ActiveInHierarchy()) {
            component->OnEnable();
        }
    }
}

std::unique_ptr<SceneObject> Scene::Detach(SceneObject& object) {
    std::vector<std::unique_ptr<SceneObject>>& siblings =
        object.parent_ ? object.parent_->children_ : roots_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const auto& p) { return p.get() == &object; });
    if (it == siblings.end()) {
        return nullptr;
    }
    std::unique_ptr<SceneObject> owned = std::move(*it);
    siblings.erase(it);
    object.parent_ = nullptr;
    return owned;
}

void Scene::Adopt(std::unique_ptr<SceneObject> object, SceneObject* parent) {
    object->parent_ = parent;
    if (parent != nullptr) {
        parent->children_.push_back(std::move(object));
    } else {
        roots_.push_back(std::move(object));
    }
}

void Scene::Destroy(SceneObject& object, double delaySeconds) {
    // Negative delays count as zero. A request made at time 2.0 with a delay of 0.5 falls due at
    // 2.5; a second request finds its handle empty once the object has gone.
    pending_.push_back({Ref<SceneObject>(object), Now() + std::max(0.0, delaySeconds)});
}

void Scene::DestroyComponent(Component& component) {
    pendingComponents_.emplace_back(&component);
}

bool Scene::DestroyPendingComponents() {
    if (pendingComponents_.empty()) {
        return false;
    }
    // Takes the whole list first, so requests made by the OnDestroy hooks below gather in an empty
    // pendingComponents_ and wait for the next pass.
    std::vector<Ref<Component>> due = std::move(pendingComponents_);
    pendingComponents_.clear();
    for (const Ref<Component>& ref : due) {
        if (Component* component = ref.Get()) {
            DestroyComponentNow(*component);
        }
    }
    return true;
}

void Scene::DestroyComponentNow(Component& component) {
    SceneObject& owner = component.GetSceneObject();
    if (owner.destroying_) {
        return;  // goes with its object
    }
    if (component.awoken_) {
        component.OnDestroy();
    }
    context_->GetScheduler().StopOwnedBy({Ref<Component>(component)});
    // Looked up after the hook: it may have added components to the object.
    std::vector<std::unique_ptr<Component>>& list = owner.components_;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& p) { return p.get() == &component; });
    if (it != list.end()) {
        std::unique_ptr<Component> owned = std::move(*it);
        list.erase(it);
    }
}

void Scene::ProcessDestroys(double now) {
    // OnDestroy hooks may ask for more destruction this frame: loop until
    // nothing due is left.
    for (;;) {
        // Runs before pending_ is read, so objects that these OnDestroy hooks ask to destroy are
        // considered in this pass.
        const bool removedComponents = DestroyPendingComponents();
        std::vector<SceneObject*> due;
        std::vector<PendingDestroy> later;
        for (const PendingDestroy& p : pending_) {
            SceneObject* object = p.object.Get();
            if (object == nullptr) {
                continue;
            }
            if (p.when <= now + 1e-6) {
                due.push_back(object);
            } else {
                later.push_back(p);
            }
        }
        // Stored before any due object's hook runs; done later, it would overwrite requests that
        // the hooks add.
        pending_ = std::move(later);
        if (due.empty()) {
            if (removedComponents) {
                continue;  // their hooks may have asked for more
            }
            return;
        }
        // Handles again, because destroying a due parent also frees a due child, whose entry then
        // resolves to nullptr.
        std::vector<Ref<SceneObject>> refs(due.begin(), due.end());
        for (const Ref<SceneObject>& ref : refs) {
            if (SceneObject* object = ref.Get()) {
                DestroyNow(*object);
            }
        }
    }
}

void Scene::DestroyNow(SceneObject& object) {
    if (object.destroying_) {
        return;
    }
    std::vector<Ref<Component>> components;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // The whole tree is marked before any hook runs, so a nested DestroyNow or
        // DestroyComponentNow on a part of it returns at once.
        o->destroying_ = true;
        for (const auto& child : o->children_) {
            stack.push_back(child.get());
        }
    }
    CollectTree(object, components);
    // The hooks run while the tree still exists, parents before children, so an OnDestroy may
    // still use other parts of it. Components that never awoke get no OnDestroy.
    for (const Ref<Component>& ref : components) {
        if (Component* component = ref.Get()) {
            if (component->awoken_) {
                component->OnDestroy();
            }
        }
    }
    context_->GetScheduler().StopOwnedBy(components);
    if (std::unique_ptr<SceneObject> owned = Detach(object)) {
        owned.reset();
    }
}

SceneObject* Scene::Find(std::string_view name) const {
    for (const auto& root : roots_) {
        if (SceneObject* found = root->FindInTree(name)) {
            return found;
        }
    }
    return nullptr;
}

void Scene::CollectComponents(std::vector<Ref<Component>>& out) const {
    for (const auto& root : roots_) {
        CollectTree(*root, out);
    }
}

std::size_t Scene::LiveObjectCount() const {
    std::size_t count = 0;
    for (const auto& root : roots_) {
        count += CountTree(*root);
    }
    return count;
}

void Scene::RunStartHooks() {
    // Both frame passes reuse scratch_, so a Start or Update hook must not call either of them:
    // that would clear the list being walked.
    scratch_.clear();
    CollectComponents(scratch_);
    for (const Ref<Component>& ref : scratch_) {
        Component* component = ref.Get();
        if (component != nullptr && !component->started_ && component->IsActiveAndEnabled() &&
            !component->GetSceneObject().IsDestroying()) {
            // Set before the hook, so Start runs once per component. One that is disabled or
            // inactive now is looked at again in the next pass.
            component->started_ = true;
            component->Start();
        }
    }
}

void Scene::RunUpdates() {
    scratch_.clear();
    CollectComponents(scratch_);
    // State is read at each component's turn, so one disabled by an earlier Update in this pass is
    // skipped, while one whose object merely waits in pending_ still updates.
    for (const Ref<Component>& ref : scratch_) {
        Component* component = ref.Get();
        // Components created during this frame's updates start next frame.
        if (component != nullptr && component->started_ && component->IsActiveAndEnabled()) {
            component->Update();
        }
    }
}

}  // namespace pz
