#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AudioClip.h"

namespace pz {

class Console;

// The game's sound effects, synthesised in code: 44.1 kHz mono, each clip
// built on first request and then shared. Generation is deterministic (the
// noise is seeded per sound), so every run and every bank sounds the same.
//
// Names: mouseEnter, mouseClick, placeBuilding, mergeBuilding,
// createBuilding, createEnvironment, firework, joker, jokerCard.
class SoundBank {
public:
    static constexpr int kSampleRate = 44100;

    explicit SoundBank(Console& console);

    // The clip of that name, or null (with an ERROR line) for a name the bank
    // does not know.
    std::shared_ptr<const AudioClip> Get(std::string_view name);

    static const std::vector<std::string>& Names();

private:
    Console& console_;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
};

}  // namespace pz
