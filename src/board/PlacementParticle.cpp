/*
 * Starts the object's particle system on Init and schedules the whole object's destruction, so its
 * creator need not remove it.
 */
#include "board/PlacementParticle.h"

#include "platform/render/ParticleSystem.h"

namespace pz {

void PlacementParticle::Init() {
    Entity::Init();
    particles = GetSceneObject().GetComponent<ParticleSystem>();
    if (ParticleSystem* system = particles.Get()) {
        system->Play();
    }
    GetEngine().GetScene().Destroy(GetSceneObject(), LIFETIME);
}

}  // namespace pz
