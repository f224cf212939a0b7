#pragma once

#include <cstdint>
#include <vector>

#include "core/Entity.h"
#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"

namespace pz {

class ParticleSystem;

// The game-over celebration: each child's particle system bursts at random
// intervals, and a second after each burst the firework raises
// OnFireworkCreated for the bang. The children must not change after Init.
class Firework : public Entity {
    PZ_ENTITY(Firework)

  public:
    static constexpr float TIMEOUT_MIN = 1.0f;  // seconds between a child's bursts
    static constexpr float TIMEOUT_MAX = 5.0f;
    static constexpr double BANG_DELAY = 1.0;  // from a burst to its event

    // One entry per child, in child order.
    std::vector<Ref<ParticleSystem>> particleSystems;
    std::vector<float> currentTimeouts;  // seconds since the child last burst
    std::vector<float> timeouts;         // seconds until its next burst

    void Init() override;
    void Update() override;

  private:
    // Bursts child i at once, then raises the event after BANG_DELAY.
    ::pz::Process Process(std::int32_t i);
    float NextTimeout() const;
};

}  // namespace pz
