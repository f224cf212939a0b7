#pragma once

#include <cstdint>
#include <random>

#include <glm/glm.hpp>

namespace pz {

// The platform's random numbers. Float ranges include both ends, integer
// ranges exclude the upper end. One seed makes a whole run reproducible.
class Random {
  public:
    explicit Random(std::uint64_t seed = 0x5eed) : engine_(seed) {}

    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    float Range(float min, float max);
    int Range(int min, int maxExclusive);
    glm::vec3 InsideUnitSphere();

  private:
    std::mt19937_64 engine_;
};

}  // namespace pz
