#pragma once

#include "core/Entity.h"
#include "platform/scene/Ref.h"

namespace pz {

class ParticleSystem;

// The one-shot dust burst where a building lands.
class PlacementParticle : public Entity {
    PZ_ENTITY(PlacementParticle)

  public:
    static constexpr double LIFETIME = 1.5;

    Ref<ParticleSystem> particles;

    void Init() override;
};

}  // namespace pz
