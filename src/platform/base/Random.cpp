/*
 * All draws share one engine, so for a given seed the order of calls decides every result.
 */
#include "platform/base/Random.h"

namespace pz {

float Random::Range(float min, float max) {
    // Negated so that a NaN bound also returns min.
    if (!(min < max)) {
        return min;
    }
    // 24 random bits over [0, 2^24] so that both ends can come out.
    std::uniform_int_distribution<std::uint32_t> bits(0, 1u << 24);
    const float u = static_cast<float>(bits(engine_)) / static_cast<float>(1u << 24);
    const float value = min + (max - min) * u;
    // Rounding in the line above can land just past max.
    return value > max ? max : value;
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min + 1) {
        return min;
    }
    std::uniform_int_distribution<int> dist(min, maxExclusive - 1);
    return dist(engine_);
}

glm::vec3 Random::InsideUnitSphere() {
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    // Points of the cube outside the sphere are drawn again, which keeps the spread even.
    for (;;) {
        glm::vec3 p(dist(engine_), dist(engine_), dist(engine_));
        if (glm::dot(p, p) <= 1.0f) {
            return p;
        }
    }
}

}  // namespace pz
