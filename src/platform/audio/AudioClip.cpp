/*
 * Converts a mono 16-bit clip to the bytes of a WAVE file and back. Writing builds the whole file
 * in memory with the little-endian Put helpers and hands it to the stream in one go. Reading loads
 * the whole file, walks its chunks to find the format and the samples, then mixes each frame down
 * to one channel. The helpers work byte by byte, so the result does not depend on the byte order
 * of the machine. Failures come back as a return value plus a text in the error string.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "platform/base/FileBytes.h"

namespace pz {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

void PutU16(std::vector<char>& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void PutU32(std::vector<char>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// The array length of 5 is four letters plus the literal's closing zero, which is not written; a
// tag of another length does not compile.
void PutTag(std::vector<char>& out, const char (&tag)[5]) {
    out.insert(out.end(), tag, tag + 4);
}

// Does no bounds check, so the caller must know that two bytes are there. The bytes 44 AC (hex)
// give 0xAC44, which is 44100.
std::uint16_t GetU16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t GetU32(const unsigned char* p) {
    // The casts come before the shifts because a plain int shifted by 24 could run into its sign
    // bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::int16_t FloatToPcm(float value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    const float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(std::lround(scaled));
}

}  // namespace

double AudioClip::DurationSeconds() const {
    if (sampleRate <= 0) {
        return 0.0;
    }
    return static_cast<double>(samples.size()) / sampleRate;
}

bool AudioClip::WriteWav(const std::filesystem::path& path, std::string& error) const {
    if (sampleRate <= 0) {
        error = "clip '" + name + "' has no valid sample rate (" + std::to_string(sampleRate) + ")";
        return false;
    }
    // The RIFF size fields are 32-bit; leave room for the 36 header bytes.
    const std::uint64_t dataBytes = static_cast<std::uint64_t>(samples.size()) * 2;
    if (dataBytes > std::numeric_limits<std::uint32_t>::max() - 36u) {
        error = "clip '" + name + "' is too long for a WAVE file";
        return false;
    }

    std::vector<char> bytes;
    bytes.reserve(44 + dataBytes);
    PutTag(bytes, "RIFF");
    // Counts what follows the first eight bytes: 1000 samples give 2036 in a file of 2044 bytes.
    PutU32(bytes, static_cast<std::uint32_t>(36 + dataBytes));
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    PutU32(bytes, 16);
    PutU16(bytes, kFormatPcm);
    PutU16(bytes, 1);  // mono
    PutU32(bytes, static_cast<std::uint32_t>(sampleRate));
    // Doubling cannot overflow: the largest int gives 4294967294, which still fits 32 unsigned
    // bits.
    PutU32(bytes, static_cast<std::uint32_t>(sampleRate) * 2);  // byte rate
    PutU16(bytes, 2);                                           // block align
    PutU16(bytes, 16);                                          // bits per sample
    PutTag(bytes, "data");
    PutU32(bytes, static_cast<std::uint32_t>(dataBytes));
    for (std::int16_t sample : samples) {
        // The cast keeps the bit pattern, so -2 becomes 0xFFFE and is stored as FE FF.
        PutU16(bytes, static_cast<std::uint16_t>(sample));
    }

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "cannot create '" + path.string() + "': " + std::strerror(errno);
        return false;
    }
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the stream's buffer, so a full disk may show only now; the state must be
    // tested after this, not before.
    file.close();
    if (!file) {
        error = "cannot write '" + path.string() + "'";
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed removal leaves the write
        // error as the one reported.
        std::filesystem::remove(path, ignored);
        return false;
    }
    return true;
}

std::optional<AudioClip> AudioClip::ReadWav(const std::filesystem::path& path, std::string& error) {
    // Cleared first, so that a value left by some earlier call is not reported as the reason for
    // this failure.
    errno = 0;
    const std::optional<std::vector<std::uint8_t>> read = ReadFileBytes(path);
    if (!read) {
        error = "cannot open '" + path.string() + "'" +
                (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
        return std::nullopt;
    }
    const std::vector<std::uint8_t>& bytes = *read;
    const std::string where = "'" + path.string() + "'";
    // The size test must come first, since the two comparisons read up to byte 12.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = where + " is not a RIFF/WAVE file";
        return std::nullopt;
    }

    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t pos = 12;
    // A round needs a full 8-byte chunk header, which also keeps the subtraction for the available
    // bytes from going below zero. Chunks may come in either order, and unknown ones are skipped.
    while (pos + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + pos;
        const std::size_t size = GetU32(chunk + 4);
        const std::size_t available = bytes.size() - pos - 8;
        const unsigned char* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // 16 bytes is the least that holds the fields read below, the last being the bit depth
            // at offsets 14 and 15.
            if (size < 16 || size > available) {
                error = where + " has a truncated format chunk";
                return std::nullopt;
            }
            format = GetU16(body);
            channels = GetU16(body + 2);
            rate = GetU32(body + 4);
            bits = GetU16(body + 14);
            // Extensible files carry the real format in the first two bytes
            // of the sub-format GUID.
            if (format == kFormatExtensible && size >= 26) {
                // Needs bytes 24 and 25, hence the minimum size of 26. A shorter extensible chunk
                // keeps its format code and is refused below as unsupported.
                format = GetU16(body + 24);
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = body;
            // Writers that stream (and got cut off) may leave the size field
            // larger than the file; take what is there.
            dataSize = std::min(size, available);
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte: size 5 advances
        // by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }

    // Both start at zero, so this also catches a file without any format chunk.
    if (channels == 0 || rate == 0) {
        error = where + " has no usable format chunk";
        return std::nullopt;
    }
    if (rate > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
        error = where + " has an absurd sample rate";
        return std::nullopt;
    }
    const bool pcm16 = format == kFormatPcm && bits == 16;
    const bool float32 = format == kFormatFloat && bits == 32;
    if (!pcm16 && !float32) {
        error = where + " uses an unsupported sample format (format " + std::to_string(format) +
                ", " + std::to_string(bits) + " bits); only 16-bit PCM and 32-bit float are read";
        return std::nullopt;
    }
    if (data == nullptr) {
        error = where + " has no data chunk";
        return std::nullopt;
    }

    const std::size_t bytesPerSample = bits / 8;
    const std::size_t frameBytes = bytesPerSample * channels;
    // Rounds down, dropping an incomplete last frame: stereo float has 8 bytes per frame, so 20
    // bytes of data give 2 frames. The divisor is not zero, as the channel count and bit depth
    // were checked above.
    const std::size_t frames = dataSize / frameBytes;
    AudioClip clip;
    clip.name = path.stem().string();
    clip.sampleRate = static_cast<int>(rate);
    clip.samples.reserve(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < channels; ++c) {
            const unsigned char* p = data + frame * frameBytes + c * bytesPerSample;
            if (pcm16) {
                sum += static_cast<float>(static_cast<std::int16_t>(GetU16(p))) / 32768.0f;
            } else {
                const std::uint32_t raw = GetU32(p);
                float value = 0.0f;
                std::memcpy(&value, &raw, sizeof value);
                sum += value;
            }
        }
        // Averaging instead of summing keeps loud channels in range: 1.0 and 0.5 give 0.75.
        const float mono = sum / static_cast<float>(channels);
        // Mono PCM is copied as it is, because the way through float divides by 32768 but
        // multiplies by 32767 and would turn 20000 into 19999.
        clip.samples.push_back(channels == 1 && pcm16
                                   ? static_cast<std::int16_t>(GetU16(data + frame * frameBytes))
                                   : FloatToPcm(mono));
    }
    return clip;
}

}  // namespace pz
