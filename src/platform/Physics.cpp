#include "platform/Physics.h"

#include "platform/Scene.h"

namespace pz {

// Placeholder until the Bullet world lands: no bodies, no hits.
struct Physics::Impl {};

Physics::Physics(Scene&) : impl_(std::make_unique<Impl>()) {}
Physics::~Physics() = default;
void Physics::Step(double) {}
std::optional<RaycastHit> Physics::Raycast(const glm::vec3&, const glm::vec3&, int) const {
    return std::nullopt;
}

}  // namespace pz
