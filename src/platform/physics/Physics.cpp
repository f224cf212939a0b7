#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet/PhysicsBody.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneContext.h"
#include "platform/scene/SceneObject.h"

namespace pz {

namespace {
// A frame longer than this is cut short rather than stalling the game.
constexpr int kMaxStepsPerFrame = 300;
// A contact begins once the boxes actually touch; it lasts as long as Bullet
// keeps the contact points (a little beyond touching), so a resting body
// does not start a new contact each time it jitters.
constexpr btScalar kTouchDistance = 1e-3f;

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Touches(const btPersistentManifold& manifold) {
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        if (manifold.getContactPoint(i).getDistance() <= kTouchDistance) {
            return true;
        }
    }
    return false;
}

struct BegunContact {
    Ref<SceneObject> a;
    Ref<SceneObject> b;
};
}  // namespace

struct Physics::Impl {
    explicit Impl(Scene& s) : scene(&s) { world.setGravity(btVector3(0, kGravity, 0)); }

    void Track(SceneObject& object);
    void Sync();
    void FixedStep();
    std::vector<BegunContact> UpdateContacts();
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      int layer);

    Scene* scene;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    // After the world: bodies leave it before it goes.
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    std::uint64_t nextId = 1;
    double carried = 0.0;
    std::set<std::pair<std::uint64_t, std::uint64_t>> touching;  // body ids, smaller first
};

void Physics::Impl::Track(SceneObject& object) {
    for (const auto& body : bodies) {
        if (body->ObjectRef().Get() == &object) {
            return;
        }
    }
    bodies.push_back(
        std::make_unique<PhysicsBody>(object, nextId++, world, scene->Context().GetConsole()));
}

void Physics::Impl::Sync() {
    for (auto it = bodies.begin(); it != bodies.end();) {
        if ((*it)->Sync()) {
            ++it;
        } else {
            it = bodies.erase(it);
        }
    }
}

std::vector<BegunContact> Physics::Impl::UpdateContacts() {
    std::set<std::pair<std::uint64_t, std::uint64_t>> now;
    std::vector<BegunContact> begun;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        if (manifold.getNumContacts() == 0) {
            continue;
        }
        const auto* a = static_cast<const PhysicsBody*>(manifold.getBody0()->getUserPointer());
        const auto* b = static_cast<const PhysicsBody*>(manifold.getBody1()->getUserPointer());
        if (a == nullptr || b == nullptr || a == b) {
            continue;
        }
        const std::pair<std::uint64_t, std::uint64_t> key{std::min(a->Id(), b->Id()),
                                                          std::max(a->Id(), b->Id())};
        if (now.contains(key)) {
            continue;
        }
        const bool wasTouching = touching.contains(key);
        if (wasTouching || Touches(manifold)) {
            now.insert(key);
            if (!wasTouching) {
                begun.push_back({a->ObjectRef(), b->ObjectRef()});
            }
        }
    }
    touching = std::move(now);
    return begun;
}

namespace {
void Deliver(SceneObject& self, const Collision& collision) {
    std::vector<Ref<Component>> listeners;
    for (const auto& component : self.Components()) {
        listeners.emplace_back(component.get());
    }
    // Handlers may disable, add or destroy components; each one is checked
    // again just before it hears.
    for (const Ref<Component>& ref : listeners) {
        Component* component = ref.Get();
        if (component != nullptr && component->IsEnabled() &&
            component->GetSceneObject().ActiveInHierarchy()) {
            component->OnCollisionEnter(collision);
        }
    }
}

void DeliverAll(const std::vector<BegunContact>& begun) {
    for (const BegunContact& contact : begun) {
        SceneObject* a = contact.a.Get();
        SceneObject* b = contact.b.Get();
        if (a == nullptr || b == nullptr) {
            continue;
        }
        // Layers as they were when the contact began, before any handler runs.
        const Collision toA{contact.b, b->Layer()};
        const Collision toB{contact.a, a->Layer()};
        Deliver(*a, toA);
        if (SceneObject* stillB = contact.b.Get()) {
            Deliver(*stillB, toB);
        }
    }
}
}  // namespace

void Physics::Impl::FixedStep() {
    Sync();
    // A single step of exactly the fixed length; the carrying is ours.
    world.stepSimulation(static_cast<btScalar>(kFixedStep), 0);
    for (const auto& body : bodies) {
        body->WriteBack();
    }
    DeliverAll(UpdateContacts());
}

std::optional<RaycastHit> Physics::Impl::Raycast(const glm::vec3& origin,
                                                 const glm::vec3& direction, int layer) {
    const float length = glm::length(direction);
    if (!Finite(origin) || !Finite(direction) || !(length > 1e-12f)) {
        return std::nullopt;
    }
    // Colliders created, moved or switched off this frame count already.
    Sync();
    const glm::vec3 unit = direction / length;
    std::optional<RaycastHit> nearest;
    for (const auto& body : bodies) {
        if (!body->RayTarget(layer)) {
            continue;
        }
        const std::optional<float> t = body->RayEntry(origin, unit);
        if (t && *t <= kRayLength && (!nearest || *t < nearest->distance)) {
            nearest = RaycastHit{body->ObjectRef(), origin + unit * *t, *t};
        }
    }
    return nearest;
}

Physics::Physics(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}

Physics::~Physics() = default;

void Physics::Track(SceneObject& object) {
    impl_->Track(object);
}

void Physics::Step(double frameTime) {
    if (!(frameTime > 0.0) || !std::isfinite(frameTime)) {
        return;
    }
    impl_->carried += frameTime;
    // The small allowance keeps a frame of exactly one step from leaving a
    // rounding remainder that would double a step now and then.
    int steps = static_cast<int>(std::floor((impl_->carried + 1e-9) / kFixedStep));
    if (steps > kMaxStepsPerFrame) {
        steps = kMaxStepsPerFrame;
        impl_->carried = 0.0;
    } else {
        impl_->carried = std::max(0.0, impl_->carried - steps * kFixedStep);
    }
    for (int i = 0; i < steps; ++i) {
        impl_->FixedStep();
    }
}

std::optional<RaycastHit> Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                           int layer) const {
    return impl_->Raycast(origin, direction, layer);
}

std::size_t Physics::BodyCount() const {
    return static_cast<std::size_t>(impl_->world.getNumCollisionObjects());
}

}  // namespace pz
