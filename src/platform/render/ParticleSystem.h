#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/RenderTypes.h"
#include "platform/scene/Component.h"

namespace pz {

struct FloatRange {
    float min = 1.0f;
    float max = 1.0f;
};

struct Particle {
    glm::vec3 position{0.0f};  // world space, or the object's space (see simulateInWorldSpace)
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.1f;  // at birth
};

// Puffs and sparkles, simulated headless with the game clock and the
// engine's random numbers, so a seeded run repeats exactly. Particles start
// inside a sphere and fly outwards from its centre. An inactive object's
// system shows nothing and stands still; with playOnAwake it plays again
// whenever its object becomes active.
class ParticleSystem : public Component {
    PZ_COMPONENT(ParticleSystem)

  public:
    int burstCount = 10;        // particles emitted by each Play()
    float emissionRate = 0.0f;  // per second while a looping system plays
    bool looping = false;
    FloatRange startLifetime{1.0f, 1.0f};  // seconds
    FloatRange startSpeed{1.0f, 1.0f};     // units per second
    FloatRange startSize{0.1f, 0.1f};      // world units
    float endSizeScale = 1.0f;             // size at the end of a life, relative to the start
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float gravityModifier = 0.0f;  // 1: falls like a body
    float shapeRadius = 0.0f;      // emission sphere
    bool playOnAwake = true;
    bool simulateInWorldSpace = true;  // false: particles move along with the object
    int maxParticles = 1000;

    // Emits the burst and, for a looping system, starts continuous emission.
    // Particles already alive live on.
    void Play();
    // Ends emission; live particles finish their lives.
    void Stop();
    // Removes every live particle.
    void Clear();
    // Emitting, or (without looping) until the last particle of its burst dies.
    bool IsPlaying() const { return run_.playing; }
    int PlayCount() const { return run_.playCount; }

    const std::vector<Particle>& Particles() const { return run_.particles; }
    glm::vec3 WorldPosition(const Particle& particle) const;
    glm::vec4 ColorOf(const Particle& particle) const;
    float SizeOf(const Particle& particle) const;
    void AppendDraws(std::vector<ParticleDraw>& out) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    // Live state; a copy (an instance of a template) starts empty and stopped.
    struct RunState {
        RunState() = default;
        RunState(const RunState&) {}
        RunState& operator=(const RunState&) { return *this; }
        std::vector<Particle> particles;
        bool playing = false;
        int playCount = 0;
        float emissionCarry = 0.0f;
    };

    void Emit(int count);
    void Simulate(float dt);
    glm::vec3 Gravity() const;

    RunState run_;
};

}  // namespace pz
