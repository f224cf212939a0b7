#pragma once

namespace pz {

class ParticleSystem;

// Settings of the board's particle effects, shared by their templates.
class EffectLooks {
  public:
    // Gentle golden sparkles rising around the next building.
    static void HighlightSparkles(ParticleSystem& system);
    // A puff of dust where a building lands.
    static void LandingDust(ParticleSystem& system);
};

}  // namespace pz
