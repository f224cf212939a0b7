#include "platform/physics/bullet/PhysicsBody.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "platform/base/Console.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"

namespace pz {

namespace {
// Below this scale an object is treated as not there yet (a building
// growing in from nothing); Bullet cannot take empty boxes.
constexpr float kMinScale = 1e-4f;
constexpr float kMinHalfExtent = 5e-4f;
constexpr float kStaticFriction = 0.6f;
constexpr float kFallbackMass = 1.0f;
// A settling body creeps by far less than a pixel for a second or two
// before it falls asleep. Writing such creeping back would change the world
// the renderer is given in every one of those frames, and a renderer keeps
// its picture only while the world stays the same. A move is shown once it
// adds up to more than this from what the object shows: a thousandth of a
// tile, which a 1280 x 720 window shows as a fourteenth of a pixel and a
// 3840 x 2160 one as a fifth; the turn, a thousandth of a radian, moves a
// building's top by as little.
constexpr float kShownPositionTolerance = 1e-3f;
constexpr float kShownRotationTolerance = 1e-3f;  // radians

btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat ToGlm(const btQuaternion& q) {
    return {static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
            static_cast<float>(q.z())};
}

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Twice the distance between unit quaternions is close to the angle between
// them for small angles, and keeps its precision there (an arc cosine of
// their dot product does not).
float RotationAngle(const glm::quat& a, const glm::quat& b) {
    const glm::vec4 va(a.x, a.y, a.z, a.w);
    const glm::vec4 vb(b.x, b.y, b.z, b.w);
    return 2.0f * std::min(glm::length(va - vb), glm::length(va + vb));
}

// Where a ray entering the centred box crosses its surface; none when it
// misses, points away or starts inside (a ray from inside does not hit).
std::optional<float> EnterBox(const glm::vec3& origin, const glm::vec3& direction,
                              const glm::vec3& half) {
    constexpr float kOnSurface = 1e-5f;
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(direction[axis]) < 1e-12f) {
            if (std::abs(origin[axis]) > half[axis]) {
                return std::nullopt;
            }
            continue;
        }
        float t0 = (-half[axis] - origin[axis]) / direction[axis];
        float t1 = (half[axis] - origin[axis]) / direction[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    if (enter > leave || enter < -kOnSurface) {
        return std::nullopt;
    }
    return std::max(enter, 0.0f);
}

btTransform FromTransform(const SceneObject& object) {
    const Transform& t = object.GetTransform();
    return btTransform(ToBt(glm::normalize(t.WorldRotation())), ToBt(t.WorldPosition()));
}
}  // namespace

PhysicsBody::PhysicsBody(SceneObject& object, std::uint64_t id, btDiscreteDynamicsWorld& world,
                         Console& console)
    : object_(object), id_(id), world_(&world), console_(&console) {}

PhysicsBody::~PhysicsBody() {
    Leave();
}

bool PhysicsBody::Sync() {
    SceneObject* object = object_.Get();
    if (object == nullptr || !object->IsLive() || object->IsDestroying()) {
        return false;
    }
    RigidBody* rigidBody = object->GetComponent<RigidBody>();
    if (rigidBody == nullptr && object->GetComponent<BoxCollider>() == nullptr) {
        return false;
    }
    if (!CanEnter(*object)) {
        Leave();
        return true;
    }
    const Shape wanted = Describe(*object, rigidBody);
    if (rigidBody == nullptr && wanted.boxes.empty()) {
        Leave();  // only disabled colliders: nothing to collide with
        return true;
    }
    if (!inWorld_ || !shape_ || !(*shape_ == wanted)) {
        Rebuild(wanted, *object);
    } else {
        Follow(*object);
    }
    if (rigidBody != nullptr) {
        ApplySettings(*rigidBody);
    }
    return true;
}

bool PhysicsBody::CanEnter(const SceneObject& object) {
    if (!object.ActiveInHierarchy()) {
        return false;
    }
    const Transform& t = object.GetTransform();
    const glm::vec3 scale = t.LossyScale();
    const glm::quat rotation = t.WorldRotation();
    if (!Finite(scale) || !Finite(t.WorldPosition()) ||
        !Finite(glm::vec3(rotation.x, rotation.y, rotation.z)) || !std::isfinite(rotation.w) ||
        glm::length(rotation) < 1e-6f) {
        return false;
    }
    return std::abs(scale.x) > kMinScale && std::abs(scale.y) > kMinScale &&
           std::abs(scale.z) > kMinScale;
}

PhysicsBody::Shape PhysicsBody::Describe(const SceneObject& object, RigidBody* rigidBody) {
    Shape shape;
    if (rigidBody == nullptr) {
        shape.kind = Kind::Static;
    } else if (rigidBody->IsKinematic()) {
        shape.kind = Kind::Kinematic;
    } else {
        shape.kind = Kind::Dynamic;
        shape.mass = UsableMass(object, *rigidBody);
    }
    const glm::vec3 scale = object.GetTransform().LossyScale();
    for (const BoxCollider* box : object.GetComponents<BoxCollider>()) {
        if (!box->IsEnabled()) {
            continue;
        }
        const glm::vec3 half = glm::max(glm::abs(box->size * scale) * 0.5f, kMinHalfExtent);
        const glm::vec3 center = box->center * scale;
        if (Finite(half) && Finite(center)) {
            shape.boxes.push_back({center, half});
        }
    }
    return shape;
}

float PhysicsBody::UsableMass(const SceneObject& object, const RigidBody& rigidBody) {
    if (rigidBody.mass > 0.0f && std::isfinite(rigidBody.mass)) {
        return rigidBody.mass;
    }
    if (!warnedMass_) {
        warnedMass_ = true;
        console_->Warning("RigidBody on '" + object.Name() + "': mass must be positive (was " +
                          std::to_string(rigidBody.mass) + "); using 1");
    }
    return kFallbackMass;
}

bool PhysicsBody::MovedByScript(const SceneObject& object) const {
    const Transform& t = object.GetTransform();
    return t.WorldPosition() != writtenPosition_ || t.WorldRotation() != writtenRotation_;
}

void PhysicsBody::Rebuild(const Shape& wanted, const SceneObject& object) {
    // A dynamic body that stays dynamic keeps its motion through a change of
    // shape or mass; anything else starts from its transform, at rest.
    const bool keepMotion =
        inWorld_ && shape_ && shape_->kind == Kind::Dynamic && wanted.kind == Kind::Dynamic;
    btTransform placement = FromTransform(object);
    btVector3 linear(0, 0, 0);
    btVector3 angular(0, 0, 0);
    if (keepMotion) {
        if (!MovedByScript(object)) {
            placement = body_->getWorldTransform();
        }
        linear = body_->getLinearVelocity();
        angular = body_->getAngularVelocity();
    }
    Leave();
    body_.reset();
    if (!shape_ || shape_->boxes != wanted.boxes || !compound_) {
        BuildShape(wanted.boxes);
    }
    CreateBody(wanted);
    shape_ = wanted;
    body_->setWorldTransform(placement);
    body_->setInterpolationWorldTransform(placement);
    body_->setLinearVelocity(linear);
    body_->setAngularVelocity(angular);
    body_->setInterpolationLinearVelocity(linear);
    body_->setInterpolationAngularVelocity(angular);
    RememberPlacement(object);
    Enter();
}

void PhysicsBody::BuildShape(const std::vector<Box>& boxes) {
    compound_.reset();
    boxes_.clear();
    compound_ = std::make_unique<btCompoundShape>();
    for (const Box& box : boxes) {
        auto shape = std::make_unique<btBoxShape>(ToBt(box.halfExtents));
        btTransform local;
        local.setIdentity();
        local.setOrigin(ToBt(box.center));
        compound_->addChildShape(local, shape.get());
        boxes_.push_back(std::move(shape));
    }
}

void PhysicsBody::CreateBody(const Shape& wanted) {
    const bool dynamic = wanted.kind == Kind::Dynamic;
    const btScalar mass = dynamic ? wanted.mass : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (dynamic && compound_->getNumChildShapes() > 0) {
        compound_->calculateLocalInertia(mass, inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound_.get(), inertia);
    info.m_friction = kStaticFriction;
    info.m_restitution = 0.0f;
    body_ = std::make_unique<btRigidBody>(info);
    body_->setUserPointer(this);
    // Gravity is set per body (useGravity); the world must not overwrite it.
    body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body_->setGravity(btVector3(0, 0, 0));
    if (wanted.kind == Kind::Kinematic) {
        body_->setCollisionFlags(body_->getCollisionFlags() |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
        body_->setActivationState(DISABLE_DEACTIVATION);
    }
}

void PhysicsBody::Follow(const SceneObject& object) {
    const btTransform placement = FromTransform(object);
    switch (shape_->kind) {
        case Kind::Static:
            if (!(body_->getWorldTransform() == placement)) {
                body_->setWorldTransform(placement);
                body_->setInterpolationWorldTransform(placement);
                WakeTouching();
            }
            break;
        case Kind::Kinematic:
            // Bullet turns the move since the last step into the velocity
            // that pushes dynamic bodies.
            body_->setWorldTransform(placement);
            break;
        case Kind::Dynamic:
            if (MovedByScript(object)) {
                body_->setWorldTransform(placement);
                body_->setInterpolationWorldTransform(placement);
                body_->activate(true);
                RememberPlacement(object);
            }
            break;
    }
}

void PhysicsBody::ApplySettings(RigidBody& rigidBody) {
    body_->setFriction(rigidBody.friction);
    body_->setRestitution(rigidBody.restitution);
    glm::vec3 velocity;
    const bool velocitySet = rigidBody.TakePendingVelocity(velocity);
    if (shape_->kind != Kind::Dynamic) {
        return;  // a kinematic body's velocity comes from its moves
    }
    body_->setDamping(std::clamp(rigidBody.linearDamping, 0.0f, 1.0f),
                      std::clamp(rigidBody.angularDamping, 0.0f, 1.0f));
    const btVector3 gravity(0, rigidBody.useGravity ? Physics::kGravity : 0.0f, 0);
    if (body_->getGravity() != gravity) {
        body_->setGravity(gravity);
        body_->activate(true);
    }
    if (velocitySet && Finite(velocity)) {
        body_->setLinearVelocity(ToBt(velocity));
        body_->activate(true);
    }
}

void PhysicsBody::RememberPlacement(const SceneObject& object) {
    writtenPosition_ = object.GetTransform().WorldPosition();
    writtenRotation_ = object.GetTransform().WorldRotation();
}

void PhysicsBody::WriteBack() {
    SceneObject* object = object_.Get();
    if (object == nullptr || !inWorld_) {
        return;
    }
    if (shape_->kind == Kind::Dynamic) {
        const btTransform& placement = body_->getWorldTransform();
        const glm::vec3 position = ToGlm(placement.getOrigin());
        const glm::quat rotation = ToGlm(placement.getRotation());
        Transform& t = object->GetTransform();
        // Bullet goes on from its own placement either way; the object's
        // stays what was last written, so it is not taken for a move by script.
        if (glm::distance(position, writtenPosition_) > kShownPositionTolerance ||
            RotationAngle(rotation, writtenRotation_) > kShownRotationTolerance) {
            t.SetWorldPosition(position);
            t.SetWorldRotation(rotation);
            RememberPlacement(*object);
        }
    }
    if (RigidBody* rigidBody = object->GetComponent<RigidBody>()) {
        rigidBody->velocity_ = ToGlm(body_->getLinearVelocity());
    }
}

bool PhysicsBody::RayTarget(int layer) const {
    const SceneObject* object = object_.Get();
    return inWorld_ && object != nullptr && object->IsLive() && object->Layer() == layer &&
           object->ActiveInHierarchy() && compound_ && compound_->getNumChildShapes() > 0;
}

std::optional<float> PhysicsBody::RayEntry(const glm::vec3& origin,
                                           const glm::vec3& direction) const {
    // Boxes are tested exactly rather than through Bullet's convex casts,
    // which stop a little short on slanted rays and miss a box when the ray
    // starts within its collision margin.
    std::optional<float> nearest;
    for (int i = 0; i < compound_->getNumChildShapes(); ++i) {
        const btTransform box = body_->getWorldTransform() * compound_->getChildTransform(i);
        const auto& shape = static_cast<const btBoxShape&>(*compound_->getChildShape(i));
        const glm::quat toLocal = glm::inverse(ToGlm(box.getRotation()));
        const glm::vec3 localOrigin = toLocal * (origin - ToGlm(box.getOrigin()));
        const glm::vec3 localDirection = toLocal * direction;
        const glm::vec3 half = ToGlm(shape.getHalfExtentsWithMargin());
        if (const std::optional<float> t = EnterBox(localOrigin, localDirection, half)) {
            if (!nearest || *t < *nearest) {
                nearest = t;
            }
        }
    }
    return nearest;
}

void PhysicsBody::Enter() {
    if (!inWorld_ && body_) {
        world_->addRigidBody(body_.get());
        inWorld_ = true;
    }
}

void PhysicsBody::Leave() {
    if (inWorld_) {
        WakeTouching();
        world_->removeRigidBody(body_.get());
        inWorld_ = false;
    }
}

void PhysicsBody::WakeTouching() {
    btDispatcher& dispatcher = *world_->getDispatcher();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* other = nullptr;
        if (manifold.getBody0() == body_.get()) {
            other = manifold.getBody1();
        } else if (manifold.getBody1() == body_.get()) {
            other = manifold.getBody0();
        }
        if (other != nullptr) {
            static_cast<PhysicsBody*>(other->getUserPointer())->body_->activate(true);
        }
    }
}

}  // namespace pz
