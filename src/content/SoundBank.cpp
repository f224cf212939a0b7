#include "content/SoundBank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <system_error>

#include "platform/base/Console.h"

namespace pz {

namespace {

// Everything is built in floats at full scale 1.0 and converted at the end.
using Signal = std::vector<float>;

constexpr float kRate = static_cast<float>(SoundBank::kSampleRate);
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
// Every partial fades over its last few milliseconds so that cutting it off
// at its stated length never leaves a step in the waveform.
constexpr float kPartialTail = 0.005f;

enum class FilterMode { Low, Band, High };

Signal MakeSignal(float seconds) {
    return Signal(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0f);
}

// xorshift32: tiny, fast and the same on every platform and library, which
// the standard distributions are not.
float NextNoise(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
}

float NextUniform(std::uint32_t& state) {
    return 0.5f * (NextNoise(state) + 1.0f);
}

// One cycle of a sine, tabulated; linear interpolation between 4096 points
// is accurate to about -130 dB, far below 16-bit resolution, and a lot
// cheaper than std::sin for the thousands of partial samples per clip.
constexpr std::size_t kSineSteps = 4096;

const std::array<float, kSineSteps + 1>& SineTable() {
    static const std::array<float, kSineSteps + 1> table = [] {
        std::array<float, kSineSteps + 1> values{};
        for (std::size_t i = 0; i <= kSineSteps; ++i) {
            values[i] = static_cast<float>(
                std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / kSineSteps));
        }
        return values;
    }();
    return table;
}

// sin(2 pi cycles) for cycles in [0, 1).
float SineOfCycles(const std::array<float, kSineSteps + 1>& table, float cycles) {
    const float position = cycles * static_cast<float>(kSineSteps);
    const auto index = std::min(static_cast<std::size_t>(position), kSineSteps - 1);
    const float fraction = position - static_cast<float>(index);
    return table[index] + fraction * (table[index + 1] - table[index]);
}

// Calls emit(i, level) for each of `count` samples: a smooth (raised-cosine)
// rise over `attack` seconds, then an exponential decay with time constant
// `decayTau`, and a short linear fade over the last samples. A template so
// the whole envelope folds into the caller's loop.
template <typename Emit>
void ForEachEnvelopeSample(std::size_t count, float attack, float decayTau, Emit&& emit) {
    const auto& table = SineTable();
    const auto attackSamples = std::min(count, static_cast<std::size_t>(attack * kRate));
    const auto tailSamples = std::min(count, static_cast<std::size_t>(kPartialTail * kRate));
    const std::size_t tailStart = count - tailSamples;
    const float step = std::exp(-1.0f / (decayTau * kRate));
    float decay = 1.0f;
    for (std::size_t i = 0; i < count; ++i) {
        float level = decay;
        if (i < attackSamples) {
            // (1 - cos(pi x)) / 2 = sin^2(pi x / 2)
            const float x = static_cast<float>(i) / static_cast<float>(attackSamples);
            const float rise = SineOfCycles(table, 0.25f * x);
            level = rise * rise;
        } else {
            decay *= step;
        }
        if (i >= tailStart) {
            level *= static_cast<float>(count - i) / static_cast<float>(tailSamples + 1);
        }
        emit(i, level);
    }
}

// Index range of the samples covered by [start, start + length), clipped to
// the signal and to where the envelope has died away (e^-8, below -69 dB).
std::pair<std::size_t, std::size_t> Span(const Signal& out, float start, float& length,
                                         float attack, float decayTau) {
    length = std::min(length, attack + 8.0f * decayTau);
    const auto first = static_cast<std::size_t>(std::max(0.0f, std::round(start * kRate)));
    const auto last =
        static_cast<std::size_t>(std::max(0.0f, std::round((start + length) * kRate)));
    return {std::min(first, out.size()), std::min(last, out.size())};
}

// A sine partial gliding exponentially from f0 to f1 over `glide` seconds.
void AddSine(Signal& out, float start, float length, float f0, float f1, float glide, float amp,
             float attack, float decayTau) {
    const auto [first, last] = Span(out, start, length, attack, decayTau);
    if (first >= last) {
        return;
    }
    const auto& table = SineTable();
    const auto glideSamples = static_cast<std::size_t>(std::max(glide, 0.0f) * kRate);
    const float glideStep =
        glideSamples > 0 ? std::pow(f1 / f0, 1.0f / static_cast<float>(glideSamples)) : 1.0f;
    float increment = (glideSamples > 0 ? f0 : f1) / kRate;  // cycles per sample
    float cycles = 0.0f;
    ForEachEnvelopeSample(last - first, attack, decayTau, [&](std::size_t i, float level) {
        out[first + i] += amp * level * SineOfCycles(table, cycles);
        cycles += increment;
        if (cycles >= 1.0f) {
            cycles -= 1.0f;  // increments stay far below one cycle per sample
        }
        if (i < glideSamples) {
            increment *= glideStep;
        }
    });
}

// Seeded white noise through a state-variable filter whose cutoff sweeps
// exponentially from fc0 to fc1 over the length. The topology (trapezoidal
// SVF) stays stable however fast the cutoff moves; the coefficients are
// refreshed every few samples, which no sweep here can hear.
void AddNoise(Signal& out, std::uint32_t seed, float start, float length, float amp, float attack,
              float decayTau, FilterMode mode, float fc0, float fc1, float q) {
    const auto [first, last] = Span(out, start, length, attack, decayTau);
    if (first >= last) {
        return;
    }
    constexpr std::size_t kControlInterval = 16;
    const std::size_t count = last - first;
    std::uint32_t state = seed | 1u;
    const float k = 1.0f / q;
    const float sweep = std::log(fc1 / fc0);
    float a1 = 0.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;
    float ic1 = 0.0f;
    float ic2 = 0.0f;
    ForEachEnvelopeSample(count, attack, decayTau, [&](std::size_t i, float level) {
        if (i % kControlInterval == 0) {
            const float t = static_cast<float>(i) / static_cast<float>(count);
            const float cutoff = std::min(fc0 * std::exp(sweep * t), 0.45f * kRate);
            const float g = std::tan(kPi * cutoff / kRate);
            a1 = 1.0f / (1.0f + g * (g + k));
            a2 = g * a1;
            a3 = g * a2;
        }
        const float v0 = NextNoise(state);
        const float v3 = v0 - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        float filtered = v2;
        if (mode == FilterMode::Band) {
            filtered = k * v1;
        } else if (mode == FilterMode::High) {
            filtered = v0 - k * v1 - v2;
        }
        out[first + i] += amp * level * filtered;
    });
}

// A damped feedback echo: each repeat is quieter and a little darker.
void AddEcho(Signal& out, float delay, float feedback, float mix, float dampHz) {
    const auto taps = static_cast<std::size_t>(std::lround(delay * kRate));
    if (taps == 0 || taps >= out.size()) {
        return;
    }
    const float damp = 1.0f - std::exp(-kTwoPi * dampHz / kRate);
    Signal line(out.size(), 0.0f);
    float low = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float delayed = i >= taps ? line[i - taps] : 0.0f;
        low += damp * (delayed - low);
        line[i] = out[i] + feedback * low;
        out[i] += mix * low;
    }
}

// DC removal, edge fades, peak normalisation and conversion to 16 bits.
AudioClip Finish(std::string name, Signal signal, float peakDb, float fadeIn, float fadeOut) {
    // One-pole DC blocker (corner near 7 Hz): a clip that drifts off zero
    // would click when it stops.
    float previousIn = 0.0f;
    float previousOut = 0.0f;
    for (float& sample : signal) {
        const float current = sample;
        previousOut = current - previousIn + 0.999f * previousOut;
        previousIn = current;
        sample = previousOut;
    }
    const std::size_t n = signal.size();
    const auto inSamples = std::min(n, static_cast<std::size_t>(fadeIn * kRate));
    const auto outSamples = std::min(n, static_cast<std::size_t>(fadeOut * kRate));
    for (std::size_t i = 0; i < inSamples; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(inSamples);
        signal[i] *= std::sin(0.5f * kPi * x) * std::sin(0.5f * kPi * x);
    }
    for (std::size_t i = 0; i < outSamples; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(outSamples);
        signal[n - 1 - i] *= std::sin(0.5f * kPi * x) * std::sin(0.5f * kPi * x);
    }

    float peak = 0.0f;
    for (float sample : signal) {
        peak = std::max(peak, std::abs(sample));
    }
    const float scale = peak > 0.0f ? std::pow(10.0f, peakDb / 20.0f) / peak : 0.0f;

    AudioClip clip;
    clip.name = std::move(name);
    clip.sampleRate = SoundBank::kSampleRate;
    clip.samples.reserve(n);
    for (float sample : signal) {
        const float scaled = sample * scale * 32767.0f;
        clip.samples.push_back(static_cast<std::int16_t>(scaled + (scaled >= 0.0f ? 0.5f : -0.5f)));
    }
    return clip;
}

// A soft, high tick: a short damped sine with a breath of noise on top.
AudioClip MouseEnter() {
    Signal s = MakeSignal(0.07f);
    AddSine(s, 0.0f, 0.07f, 2300.0f, 1900.0f, 0.02f, 1.0f, 0.0015f, 0.011f);
    AddNoise(s, 0x1001, 0.0f, 0.02f, 0.35f, 0.0008f, 0.004f, FilterMode::Band, 4500.0f, 3500.0f,
             1.5f);
    return Finish("mouseEnter", std::move(s), -12.0f, 0.002f, 0.01f);
}

// Confirm: a crisp click followed by two quick rising notes (A5, E6).
AudioClip MouseClick() {
    Signal s = MakeSignal(0.18f);
    AddNoise(s, 0x2002, 0.0f, 0.012f, 0.5f, 0.0005f, 0.003f, FilterMode::Band, 3000.0f, 2500.0f,
             1.2f);
    AddSine(s, 0.0f, 0.08f, 880.0f, 880.0f, 0.0f, 0.9f, 0.002f, 0.025f);
    AddSine(s, 0.0f, 0.06f, 1760.0f, 1760.0f, 0.0f, 0.2f, 0.002f, 0.015f);
    AddSine(s, 0.045f, 0.135f, 1318.5f, 1318.5f, 0.0f, 0.8f, 0.003f, 0.035f);
    AddSine(s, 0.045f, 0.1f, 2637.0f, 2637.0f, 0.0f, 0.15f, 0.003f, 0.02f);
    return Finish("mouseClick", std::move(s), -8.0f, 0.002f, 0.02f);
}

// A wooden block landing: the inharmonic modes of a free bar (1 : 2.76 :
// 5.40 : 8.93) over a dull thump. Low on purpose: the game raises it by
// 1.2 to 1.7.
AudioClip PlaceBuilding() {
    Signal s = MakeSignal(0.35f);
    constexpr float base = 190.0f;
    constexpr std::array<std::array<float, 3>, 4> modes{{
        {1.0f, 1.0f, 0.070f},  // ratio, amplitude, decay
        {2.756f, 0.70f, 0.040f},
        {5.404f, 0.45f, 0.020f},
        {8.933f, 0.15f, 0.010f},
    }};
    for (const auto& [ratio, amp, decay] : modes) {
        // The impact bends the modes down a little as they settle.
        AddSine(s, 0.0f, 0.35f, base * ratio * 1.06f, base * ratio, 0.02f, amp, 0.0015f, decay);
    }
    AddSine(s, 0.0f, 0.2f, 95.0f, 65.0f, 0.06f, 0.8f, 0.002f, 0.045f);
    AddNoise(s, 0x3003, 0.0f, 0.03f, 0.7f, 0.0005f, 0.006f, FilterMode::Band, 1400.0f, 600.0f,
             0.8f);
    return Finish("placeBuilding", std::move(s), -6.0f, 0.002f, 0.03f);
}

// Three buildings flying together: a band of air sweeping upwards, a
// rising undertone, then a two-note chime (E6, B6) where they meet.
AudioClip MergeBuilding() {
    Signal s = MakeSignal(0.8f);
    AddNoise(s, 0x4004, 0.0f, 0.55f, 0.9f, 0.40f, 0.06f, FilterMode::Band, 350.0f, 4000.0f, 2.5f);
    AddSine(s, 0.05f, 0.45f, 330.0f, 660.0f, 0.4f, 0.18f, 0.35f, 0.05f);
    constexpr float chime = 1318.5f;
    AddSine(s, 0.42f, 0.38f, chime, chime, 0.0f, 0.55f, 0.004f, 0.12f);
    AddSine(s, 0.42f, 0.2f, chime * 2.0f, chime * 2.0f, 0.0f, 0.15f, 0.004f, 0.06f);
    AddSine(s, 0.42f, 0.15f, chime * 2.76f, chime * 2.76f, 0.0f, 0.07f, 0.004f, 0.04f);
    AddSine(s, 0.49f, 0.31f, 1975.5f, 1975.5f, 0.0f, 0.40f, 0.004f, 0.10f);
    AddSine(s, 0.49f, 0.15f, 3951.0f, 3951.0f, 0.0f, 0.08f, 0.004f, 0.04f);
    AddEcho(s, 0.11f, 0.3f, 0.3f, 5000.0f);
    return Finish("mergeBuilding", std::move(s), -6.0f, 0.005f, 0.06f);
}

// A bubble: a sine whose pitch shoots up as it dies away, with a tiny
// pop at its start.
AudioClip CreateBuilding() {
    Signal s = MakeSignal(0.16f);
    AddSine(s, 0.0f, 0.16f, 380.0f, 1150.0f, 0.07f, 1.0f, 0.004f, 0.035f);
    AddSine(s, 0.0f, 0.1f, 760.0f, 2300.0f, 0.07f, 0.15f, 0.004f, 0.02f);
    AddNoise(s, 0x5005, 0.0f, 0.008f, 0.25f, 0.0005f, 0.002f, FilterMode::High, 2500.0f, 2500.0f,
             0.7f);
    return Finish("createBuilding", std::move(s), -7.0f, 0.002f, 0.02f);
}

// Land rising: a low, rumbling swell that brightens a little as it grows.
AudioClip CreateEnvironment() {
    Signal s = MakeSignal(0.9f);
    AddNoise(s, 0x6006, 0.0f, 0.9f, 1.0f, 0.45f, 0.16f, FilterMode::Low, 150.0f, 450.0f, 0.9f);
    AddNoise(s, 0x6106, 0.0f, 0.9f, 0.45f, 0.5f, 0.12f, FilterMode::Band, 350.0f, 700.0f, 1.2f);
    AddSine(s, 0.0f, 0.9f, 55.0f, 70.0f, 0.7f, 0.25f, 0.45f, 0.16f);
    AddSine(s, 0.0f, 0.9f, 110.0f, 140.0f, 0.7f, 0.15f, 0.45f, 0.14f);
    return Finish("createEnvironment", std::move(s), -8.0f, 0.01f, 0.08f);
}

// A shell bursting: a falling boom, a dark blast of noise, then a tail of
// crackling sparks that thins out, echoed back once or twice by the town.
AudioClip Firework() {
    constexpr float length = 1.5f;
    Signal s = MakeSignal(length);
    AddSine(s, 0.0f, 0.7f, 110.0f, 42.0f, 0.12f, 0.7f, 0.0015f, 0.16f);
    AddNoise(s, 0x7007, 0.0f, 0.6f, 1.1f, 0.001f, 0.08f, FilterMode::Low, 3000.0f, 300.0f, 0.7f);

    std::uint32_t sparks = 0x7107;
    constexpr int kSparks = 140;
    for (int i = 0; i < kSparks; ++i) {
        // Bunched towards the start, like the embers of a real shell.
        const float when = 0.12f + 1.2f * std::pow(NextUniform(sparks), 1.7f);
        const float level =
            (0.25f + 0.75f * NextUniform(sparks)) * std::exp(-(when - 0.12f) / 0.6f);
        const float grain = 0.003f + 0.006f * NextUniform(sparks);
        const float colour = 2000.0f + 5000.0f * NextUniform(sparks);
        AddNoise(s, 0x7200u + static_cast<std::uint32_t>(i) * 7919u, when, grain, 1.3f * level,
                 0.0004f, grain * 0.35f, FilterMode::Band, colour, colour * 0.8f, 1.4f);
    }
    AddEcho(s, 0.23f, 0.3f, 0.35f, 2500.0f);
    return Finish("firework", std::move(s), -6.0f, 0.002f, 0.08f);
}

// Magic: a shimmering C major arpeggio (C6 E6 G6 C7), each note a slightly
// detuned pair for a chorus, over a sparkle of trembling high noise.
AudioClip Joker() {
    constexpr float length = 0.9f;
    Signal s = MakeSignal(length);
    constexpr std::array<float, 4> notes{1046.5f, 1318.5f, 1568.0f, 2093.0f};
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const float start = 0.08f * static_cast<float>(i);
        const float f = notes[i];
        const float decay = i + 1 == notes.size() ? 0.2f : 0.16f;
        const float noteLength = length - start;
        AddSine(s, start, noteLength, f, f, 0.0f, 0.5f, 0.006f, decay);
        AddSine(s, start, noteLength, f * 1.0023f, f * 1.0023f, 0.0f, 0.35f, 0.006f, decay);
        AddSine(s, start, noteLength, 2.0f * f, 2.0f * f, 0.0f, 0.12f, 0.006f, decay * 0.5f);
        AddSine(s, start, noteLength, 3.0f * f, 3.0f * f, 0.0f, 0.05f, 0.006f, decay * 0.3f);
    }
    Signal sparkle = MakeSignal(length);
    AddNoise(sparkle, 0x8008, 0.05f, 0.75f, 0.35f, 0.2f, 0.18f, FilterMode::Band, 6000.0f, 9000.0f,
             3.0f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        s[i] += sparkle[i] * (0.55f + 0.45f * std::sin(kTwoPi * 17.0f * t));
    }
    AddEcho(s, 0.13f, 0.35f, 0.35f, 7000.0f);
    return Finish("joker", std::move(s), -6.0f, 0.002f, 0.07f);
}

// A card flicked over: a quick papery swish rising in pitch, the snap of
// the card, and a bright bell ding (B6) as it lands face up.
AudioClip JokerCard() {
    Signal s = MakeSignal(0.6f);
    AddNoise(s, 0x9009, 0.0f, 0.15f, 0.8f, 0.07f, 0.035f, FilterMode::Band, 1500.0f, 7000.0f, 1.2f);
    AddNoise(s, 0x9109, 0.125f, 0.012f, 0.6f, 0.0005f, 0.003f, FilterMode::High, 3000.0f, 3000.0f,
             0.7f);
    constexpr float ding = 1975.5f;
    AddSine(s, 0.13f, 0.47f, ding, ding, 0.0f, 0.7f, 0.002f, 0.15f);
    AddSine(s, 0.13f, 0.3f, ding * 2.0f, ding * 2.0f, 0.0f, 0.2f, 0.002f, 0.07f);
    AddSine(s, 0.13f, 0.2f, ding * 3.0f, ding * 3.0f, 0.0f, 0.08f, 0.002f, 0.04f);
    AddSine(s, 0.13f, 0.15f, ding * 5.4f, ding * 5.4f, 0.0f, 0.05f, 0.002f, 0.025f);
    return Finish("jokerCard", std::move(s), -6.0f, 0.002f, 0.05f);
}

// ---- The island's ambience ---------------------------------------------------

constexpr float kAmbienceLoop = 16.0f;  // seconds
constexpr float kAmbienceSeam = 0.5f;   // the cross-fade that closes the loop
constexpr float kAmbiencePeakDb = -12.0f;

// The surf: noise darkened by two one-pole low-passes, swelling with each of
// the four waves a loop brings in, each a little different.
void AddSurf(Signal& out) {
    std::uint32_t state = 0xA11A;
    const float smooth = 1.0f - std::exp(-kTwoPi * 420.0f / kRate);
    float low1 = 0.0f;
    float low2 = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        low1 += smooth * (NextNoise(state) - low1);
        low2 += smooth * (low1 - low2);
        const float phase = kTwoPi * 4.0f * t / kAmbienceLoop;
        const float swell = 0.5f + 0.5f * std::sin(phase - 0.5f * kPi);
        const float shape = 0.8f + 0.2f * std::sin(kTwoPi * t / kAmbienceLoop);
        out[i] += low2 * (0.25f + 0.75f * swell * swell * shape);
    }
}

// A breath of wind: band-passed noise whose centre and strength wander
// slowly (a whole number of cycles per loop).
void AddWind(Signal& out, float amp) {
    constexpr std::size_t kControlInterval = 32;
    constexpr float kQ = 1.6f;
    std::uint32_t state = 0xB22B;
    const float k = 1.0f / kQ;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;
    float ic1 = 0.0f;
    float ic2 = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float cycle = kTwoPi * t / kAmbienceLoop;
        if (i % kControlInterval == 0) {
            const float cutoff =
                650.0f + 300.0f * std::sin(cycle) + 120.0f * std::sin(3.0f * cycle + 1.0f);
            const float g = std::tan(kPi * cutoff / kRate);
            a1 = 1.0f / (1.0f + g * (g + k));
            a2 = g * a1;
            a3 = g * a2;
        }
        const float v3 = NextNoise(state) - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        const float gust = 0.6f + 0.4f * std::sin(2.0f * cycle + 0.7f);
        out[i] += amp * gust * k * v1;
    }
}

// A few birds far off: little groups of gliding whistles, well inside the
// loop so that none is cut by the seam.
void AddBirds(Signal& out, float amp) {
    struct Call {
        float start;
        int notes;
        float pitch;
    };
    constexpr std::array<Call, 4> kCalls{
        {{2.3f, 3, 3400.0f}, {6.9f, 2, 2800.0f}, {10.4f, 4, 3800.0f}, {13.1f, 2, 3100.0f}}};
    for (const Call& call : kCalls) {
        for (int n = 0; n < call.notes; ++n) {
            const float start = call.start + 0.13f * static_cast<float>(n);
            const float f = call.pitch * (1.0f + 0.04f * static_cast<float>(n % 2));
            AddSine(out, start, 0.1f, f, f * 1.25f, 0.06f, amp, 0.006f, 0.03f);
            AddSine(out, start, 0.08f, 2.0f * f, 2.5f * f, 0.06f, 0.2f * amp, 0.006f, 0.02f);
        }
    }
}

float RootMeanSquare(const Signal& signal) {
    double sum = 0.0;
    for (float sample : signal) {
        sum += static_cast<double>(sample) * sample;
    }
    return signal.empty() ? 0.0f
                          : static_cast<float>(std::sqrt(sum / static_cast<double>(signal.size())));
}

// The island under the game: surf, wind and now and then a bird, quiet, made
// to loop. It is made longer than the loop by the seam's length; that extra
// part is faded into the loop's start, so that the loop's last sample runs
// on into its first as two neighbouring samples of one sound do.
AudioClip Ambience() {
    Signal s = MakeSignal(kAmbienceLoop + kAmbienceSeam);
    AddSurf(s);
    const float bed = RootMeanSquare(s);
    AddWind(s, 0.6f * bed);
    AddBirds(s, 0.9f * bed);
    const auto loop = static_cast<std::size_t>(std::lround(kAmbienceLoop * kRate));
    const auto seam = static_cast<std::size_t>(std::lround(kAmbienceSeam * kRate));
    for (std::size_t i = 0; i < seam; ++i) {
        // Equal power: the two parts are unrelated noise.
        const float x = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(seam);
        s[i] = s[i] * std::sin(x) + s[loop + i] * std::cos(x);
    }
    s.resize(loop);
    float peak = 0.0f;
    for (float sample : s) {
        peak = std::max(peak, std::abs(sample));
    }
    const float scale = peak > 0.0f ? std::pow(10.0f, kAmbiencePeakDb / 20.0f) / peak : 0.0f;
    AudioClip clip;
    clip.name = "ambience";
    clip.sampleRate = SoundBank::kSampleRate;
    clip.samples.reserve(s.size());
    for (float sample : s) {
        clip.samples.push_back(static_cast<std::int16_t>(std::lround(sample * scale * 32767.0f)));
    }
    return clip;
}

// "Not here": two soft, low, muffled knocks a step apart, the second a
// little lower, like a fingertip tapping a wooden box twice. Short and
// quiet, so that a misplaced click is felt rather than scolded.
AudioClip RefuseBuilding() {
    Signal s = MakeSignal(0.24f);
    constexpr std::array<std::array<float, 3>, 2> knocks{{
        {0.0f, 233.1f, 1.0f},     // start, pitch (B flat 3), level
        {0.095f, 196.0f, 0.85f},  // G3
    }};
    for (const auto& [start, pitch, level] : knocks) {
        AddSine(s, start, 0.14f, pitch * 1.04f, pitch, 0.015f, level, 0.004f, 0.035f);
        AddSine(s, start, 0.08f, pitch * 2.0f, pitch * 2.0f, 0.0f, 0.18f * level, 0.004f, 0.015f);
        AddNoise(s, 0xA00Au + static_cast<std::uint32_t>(start * 1000.0f), start, 0.02f,
                 0.25f * level, 0.001f, 0.005f, FilterMode::Low, 700.0f, 400.0f, 0.7f);
    }
    return Finish("refuseBuilding", std::move(s), -14.0f, 0.002f, 0.03f);
}

struct Recipe {
    std::string_view name;
    AudioClip (*make)();
};

constexpr std::array<Recipe, 11> kRecipes{{
    {"mouseEnter", MouseEnter},
    {"mouseClick", MouseClick},
    {"placeBuilding", PlaceBuilding},
    {"mergeBuilding", MergeBuilding},
    {"createBuilding", CreateBuilding},
    {"createEnvironment", CreateEnvironment},
    {"firework", Firework},
    {"joker", Joker},
    {"jokerCard", JokerCard},
    {"ambience", Ambience},
    {"refuseBuilding", RefuseBuilding},
}};

// The recipe of that name, or null.
const Recipe* FindRecipe(std::string_view name) {
    const auto recipe = std::find_if(kRecipes.begin(), kRecipes.end(),
                                     [name](const Recipe& r) { return r.name == name; });
    return recipe != kRecipes.end() ? &*recipe : nullptr;
}

}  // namespace

SoundBank::SoundBank(Console& console) : console_(console) {}

void SoundBank::CollectAhead() {
    if (ahead_.valid()) {
        clips_.merge(ahead_.get());
    }
}

void SoundBank::SynthesiseAhead(std::vector<std::string> names) {
    CollectAhead();
    auto make = [names = std::move(names)] {
        Clips made;
        for (const std::string& name : names) {
            if (const Recipe* recipe = FindRecipe(name)) {
                made.emplace(name, std::make_shared<const AudioClip>(recipe->make()));
            }
        }
        return made;
    };
    try {
        ahead_ = std::async(std::launch::async, std::move(make));
    } catch (const std::system_error&) {
        // No thread to spare: each clip is made when first asked for.
    }
}

std::shared_ptr<const AudioClip> SoundBank::Get(std::string_view name) {
    CollectAhead();
    if (const auto it = clips_.find(name); it != clips_.end()) {
        return it->second;
    }
    const Recipe* recipe = FindRecipe(name);
    if (recipe == nullptr) {
        console_.Error("SoundBank: there is no sound named '" + std::string(name) + "'");
        return nullptr;
    }
    auto clip = std::make_shared<const AudioClip>(recipe->make());
    clips_.emplace(std::string(name), clip);
    return clip;
}

const std::vector<std::string>& SoundBank::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const Recipe& recipe : kRecipes) {
            list.emplace_back(recipe.name);
        }
        return list;
    }();
    return names;
}

}  // namespace pz
