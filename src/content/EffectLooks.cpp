/*
 * Fills in particle settings for two opposite effects: a looping sparkle that starts by itself,
 * and a single dust burst that waits to be played. Both fade to alpha 0, so particles do not
 * vanish abruptly.
 */
#include "content/EffectLooks.h"

#include "platform/render/ParticleSystem.h"

namespace pz {

void EffectLooks::HighlightSparkles(ParticleSystem& system) {
    system.looping = true;
    system.burstCount = 4;
    system.emissionRate = 9.0f;
    system.startLifetime = {0.9f, 1.6f};
    system.startSpeed = {0.12f, 0.3f};
    system.startSize = {0.035f, 0.07f};
    // Sparkles shrink as they fade.
    system.endSizeScale = 0.3f;
    system.startColor = {1.0f, 0.93f, 0.55f, 0.95f};
    system.endColor = {1.0f, 0.75f, 0.3f, 0.0f};
    system.gravityModifier = -0.05f;  // drifts upwards
    system.shapeRadius = 0.35f;
    system.playOnAwake = true;
}

void EffectLooks::LandingDust(ParticleSystem& system) {
    system.looping = false;
    system.burstCount = 18;
    system.startLifetime = {0.45f, 0.9f};
    system.startSpeed = {0.5f, 1.2f};
    system.startSize = {0.06f, 0.13f};
    // Dust spreads instead: a 0.1 puff ends at 0.22.
    system.endSizeScale = 2.2f;
    system.startColor = {0.93f, 0.88f, 0.76f, 0.85f};
    system.endColor = {0.85f, 0.8f, 0.7f, 0.0f};
    system.gravityModifier = 0.15f;
    system.shapeRadius = 0.3f;
    system.playOnAwake = false;
}

}  // namespace pz
