#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pz {

// A mono 16-bit PCM sound, immutable once built. Clips are handed around as
// std::shared_ptr<const AudioClip> so a device can cache its upload per clip
// and a playing voice keeps its clip alive.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<std::int16_t> samples;

    double DurationSeconds() const;

    // Writes a canonical 16-bit mono RIFF/WAVE file. On failure returns false
    // and says why in `error`; a partly written file is removed.
    bool WriteWav(const std::filesystem::path& path, std::string& error) const;

    // Reads a 16-bit PCM or 32-bit float WAVE file (plain or extensible
    // format) with any number of channels, mixed down to mono. The clip is
    // named after the file's stem. On failure returns nothing and says why.
    static std::optional<AudioClip> ReadWav(const std::filesystem::path& path, std::string& error);
};

}  // namespace pz
