#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace pz {

// A weighted choice over the keys of a map: each key is drawn with
// probability weight / total. The randomizer only reads the caller's map.
// Every randomizer of one key type shares one generator, seeded from the
// clock on first use unless a run asks for a fixed seed.
template <class T>
class WeightedRandomizer {
  public:
    explicit WeightedRandomizer(const std::map<T, int>& weights) : _weights(weights) {}

    static WeightedRandomizer From(const std::map<T, int>& spawnRate) {
        return WeightedRandomizer(spawnRate);
    }

    // One draw. The map must hold at least one key; with every weight zero
    // the heaviest pair of the ordering (the last one) is returned.
    T TakeOne() const {
        const std::vector<std::pair<T, int>> sorted = Sort(_weights);
        int total = 0;
        for (const auto& entry : sorted) {
            total += entry.second;
        }
        int r = total > 0 ? Roll(total) : 0;
        T result = sorted.back().first;
        for (const auto& [key, weight] : sorted) {
            r -= weight;
            if (r < 0) {
                result = key;
                break;
            }
        }
        return result;
    }

    // One even draw from [0, bound) off this key type's generator; bound > 0.
    static int Roll(int bound) {
        return std::uniform_int_distribution<int>(0, bound - 1)(Generator());
    }

    // Makes the draws of this key type reproducible (the --seed option).
    static void Seed(std::uint64_t seed) {
        Generator().seed(static_cast<std::mt19937::result_type>(seed));
    }

  private:
    static std::vector<std::pair<T, int>> Sort(const std::map<T, int>& weights) {
        std::vector<std::pair<T, int>> sorted(weights.begin(), weights.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
        return sorted;
    }

    // The one generator of this key type.
    static std::mt19937& Generator() {
        static std::mt19937 _random(static_cast<std::mt19937::result_type>(
            std::chrono::steady_clock::now().time_since_epoch().count()));
        return _random;
    }

    const std::map<T, int>& _weights;
};

}  // namespace pz
