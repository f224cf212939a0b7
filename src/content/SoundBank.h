#pragma once

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace pz {

class Console;

// The game's sound effects, synthesised in code: 44.1 kHz mono, each clip
// built on first request and then shared. Generation is deterministic (the
// noise is seeded per sound), so every run and every bank sounds the same.
//
// Names: mouseEnter, mouseClick, placeBuilding, mergeBuilding,
// createBuilding, createEnvironment, firework, joker, jokerCard,
// refuseBuilding, and the looping ambience (surf, wind, birds), whose end
// joins its start.
class SoundBank {
  public:
    static constexpr int kSampleRate = 44100;

    explicit SoundBank(Console& console);

    // The clip of that name, or null (with an ERROR line) for a name the bank
    // does not know.
    std::shared_ptr<const AudioClip> Get(std::string_view name);
    // Starts making these clips on a thread of their own, so that they are
    // ready (or nearly) when first asked for; the bank waits for that thread
    // on its first Get and when it goes. Unknown names are left to Get.
    void SynthesiseAhead(std::vector<std::string> names);

    static const std::vector<std::string>& Names();

  private:
    // Takes over what the thread of SynthesiseAhead made, waiting for it.
    void CollectAhead();

    Console& console_;
    using Clips = std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>;
    Clips clips_;
    std::future<Clips> ahead_;
};

}  // namespace pz
