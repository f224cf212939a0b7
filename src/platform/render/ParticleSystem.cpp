/*
 * Emits, moves and retires particles, and turns the live ones into draw records. Play starts a run
 * with a burst; Update then moves what is alive, adds continuous emission for a looping system and
 * notices when a burst has died out. Emit, Gravity and WorldPosition must agree on the space that
 * simulateInWorldSpace selects, since a particle does not record its own.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Random.h"
#include "platform/scene/Gravity.h"
#include "platform/scene/SceneContext.h"
#include "platform/scene/SceneObject.h"

namespace pz {

namespace {
// Lifetimes shorter than this would divide by nearly nothing.
constexpr float kMinLifetime = 1e-3f;

// Accepts a range with its ends swapped: {3, 1} draws between 1 and 3.
float Pick(Random& random, const FloatRange& range) {
    return random.Range(std::min(range.min, range.max), std::max(range.min, range.max));
}
}  // namespace

void ParticleSystem::Play() {
    // Counted before the activity check, so calls on an inactive system show in PlayCount too.
    ++run_.playCount;
    if (!IsActiveAndEnabled()) {
        return;  // hidden systems stay empty; activation plays them (playOnAwake)
    }
    run_.playing = true;
    run_.emissionCarry = 0.0f;
    Emit(burstCount);
    // Particles left from an earlier burst keep the system playing even if this one added none.
    if (!looping && run_.particles.empty()) {
        run_.playing = false;  // an empty burst is over at once
    }
}

void ParticleSystem::Stop() {
    run_.playing = false;
    run_.emissionCarry = 0.0f;
}

void ParticleSystem::Clear() {
    run_.particles.clear();
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) {
        Play();
    }
}

void ParticleSystem::OnDisable() {
    Stop();
    Clear();
}

void ParticleSystem::Update() {
    const float dt = Context().DeltaTime();
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0.0f)) {
        return;
    }
    // Runs before emission, so new particles keep age zero and their starting position for this
    // frame.
    Simulate(dt);
    if (run_.playing && looping && emissionRate > 0.0f && std::isfinite(emissionRate)) {
        // The fraction is carried over: at rate 30 and a step of 0.05 the sum is 1.5, so one
        // particle comes now and 0.5 stays; the next such step reaches 2.0 and emits two.
        run_.emissionCarry += emissionRate * dt;
        const float whole = std::floor(run_.emissionCarry);
        run_.emissionCarry -= whole;
        // Capped while still a float, because converting a value beyond int's range is undefined.
        Emit(static_cast<int>(std::min(whole, static_cast<float>(maxParticles))));
    }
    if (run_.playing && !looping && run_.particles.empty()) {
        run_.playing = false;
    }
}

void ParticleSystem::Simulate(float dt) {
    const glm::vec3 gravity = Gravity();
    for (Particle& p : run_.particles) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(run_.particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

glm::vec3 ParticleSystem::Gravity() const {
    const glm::vec3 world{0.0f, kGravity * gravityModifier, 0.0f};
    if (simulateInWorldSpace) {
        return world;
    }
    // Turned into the object's space, so that the rotation in WorldPosition brings it back to
    // straight down.
    return glm::inverse(GetTransform().WorldRotation()) * world;
}

void ParticleSystem::Emit(int count) {
    // With a limit of 10 and 8 alive, a burst of 5 adds 2. A limit lowered below the live count
    // gives negative room and emits nothing.
    const int room = std::max(maxParticles, 0) - static_cast<int>(run_.particles.size());
    count = std::min(count, room);
    if (count <= 0) {
        return;
    }
    Random& random = Context().GetRandom();
    const Transform& t = GetTransform();
    const glm::vec3 origin = t.WorldPosition();
    const glm::quat rotation = t.WorldRotation();
    for (int i = 0; i < count; ++i) {
        const glm::vec3 offset = random.InsideUnitSphere();
        const float length = glm::length(offset);
        // An offset almost at the centre has no usable direction, so it goes up. The direction
        // does not depend on shapeRadius: at radius 0 particles share one point and still fan out.
        const glm::vec3 direction = length > 1e-6f ? offset / length : glm::vec3(0, 1, 0);
        Particle p;
        p.position = offset * std::max(shapeRadius, 0.0f);
        p.velocity = direction * Pick(random, startSpeed);
        // Kept above zero because ColorOf and SizeOf divide by it.
        p.lifetime = std::max(Pick(random, startLifetime), kMinLifetime);
        p.size = std::max(Pick(random, startSize), 0.0f);
        if (simulateInWorldSpace) {
            // Fixed at birth, so later movement of the object leaves these particles where they
            // are.
            p.position = origin + rotation * p.position;
            p.velocity = rotation * p.velocity;
        }
        run_.particles.push_back(p);
    }
}

glm::vec3 ParticleSystem::WorldPosition(const Particle& particle) const {
    if (simulateInWorldSpace) {
        return particle.position;
    }
    const Transform& t = GetTransform();
    return t.WorldPosition() + t.WorldRotation() * particle.position;
}

glm::vec4 ParticleSystem::ColorOf(const Particle& particle) const {
    const float f = std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f);
    return glm::mix(startColor, endColor, f);
}

float ParticleSystem::SizeOf(const Particle& particle) const {
    const float f = std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f);
    // Size 0.2 with endSizeScale 0.5 is 0.15 at half life.
    return particle.size * glm::mix(1.0f, endSizeScale, f);
}

void ParticleSystem::AppendDraws(std::vector<ParticleDraw>& out) const {
    for (const Particle& p : run_.particles) {
        out.push_back({WorldPosition(p), SizeOf(p), ColorOf(p)});
    }
}

}  // namespace pz
