#include "content/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Console.h"

namespace pz {
namespace {

double Db(double linear) {
    return 20.0 * std::log10(std::max(linear, 1e-12));
}

double Peak(const AudioClip& clip) {
    int peak = 0;
    for (std::int16_t s : clip.samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak / 32768.0;
}

double Rms(const AudioClip& clip) {
    double sum = 0.0;
    for (std::int16_t s : clip.samples) {
        sum += static_cast<double>(s) * s;
    }
    return std::sqrt(sum / static_cast<double>(clip.samples.size())) / 32768.0;
}

double Mean(const AudioClip& clip) {
    double sum = 0.0;
    for (std::int16_t s : clip.samples) {
        sum += s;
    }
    return sum / static_cast<double>(clip.samples.size()) / 32768.0;
}

// Largest magnitude among the first (or last) `count` samples.
double EdgePeak(const AudioClip& clip, std::size_t count, bool atEnd) {
    count = std::min(count, clip.samples.size());
    const auto begin =
        atEnd ? clip.samples.end() - static_cast<std::ptrdiff_t>(count) : clip.samples.begin();
    int peak = 0;
    for (auto it = begin; it != begin + static_cast<std::ptrdiff_t>(count); ++it) {
        peak = std::max(peak, std::abs(static_cast<int>(*it)));
    }
    return peak / 32768.0;
}

void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const auto w = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

constexpr std::size_t kFrame = 2048;
constexpr std::size_t kHop = kFrame / 2;
constexpr int kBands = 24;
constexpr double kLowHz = 50.0;
constexpr double kHighHz = 16000.0;

// A coarse spectrogram on an absolute time grid: energy in 24 log-spaced
// bands per 23 ms hop, as a unit vector of amplitudes. Two sounds only
// come out alike if they share both their spectrum and their timing.
std::vector<double> Fingerprint(const AudioClip& clip, std::size_t hops) {
    std::vector<double> print(hops * kBands, 0.0);
    for (std::size_t hop = 0; hop < hops && hop * kHop < clip.samples.size(); ++hop) {
        std::vector<std::complex<double>> frame(kFrame);
        for (std::size_t i = 0; i < kFrame && hop * kHop + i < clip.samples.size(); ++i) {
            const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi *
                                                       static_cast<double>(i) / (kFrame - 1));
            frame[i] = clip.samples[hop * kHop + i] / 32768.0 * window;
        }
        Fft(frame);
        for (std::size_t k = 1; k < kFrame / 2; ++k) {
            const double hz = static_cast<double>(k) * clip.sampleRate / kFrame;
            const auto band = static_cast<int>(
                std::floor(std::log(hz / kLowHz) / std::log(kHighHz / kLowHz) * kBands));
            if (band >= 0 && band < kBands) {
                print[hop * kBands + static_cast<std::size_t>(band)] += std::norm(frame[k]);
            }
        }
    }
    double total = 0.0;
    for (double energy : print) {
        total += energy;
    }
    for (double& value : print) {
        value = std::sqrt(value / total);
    }
    return print;
}

double Similarity(const std::vector<double>& a, const std::vector<double>& b) {
    double dot = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        dot += a[i] * b[i];
    }
    return dot;
}

class SoundBankTest : public ::testing::Test {
  protected:
    SoundBankTest() {
        console.SetEcho(false);
        console.StartCapture();
    }

    Console console;
    SoundBank bank{console};
};

TEST_F(SoundBankTest, KnowsExactlyTheGamesSounds) {
    const std::vector<std::string> expected{"mouseEnter",    "mouseClick",     "placeBuilding",
                                            "mergeBuilding", "createBuilding", "createEnvironment",
                                            "firework",      "joker",          "jokerCard",
                                            "ambience",      "refuseBuilding"};
    EXPECT_EQ(SoundBank::Names(), expected);
    for (const std::string& name : SoundBank::Names()) {
        const auto clip = bank.Get(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->name, name);
        EXPECT_EQ(clip->sampleRate, SoundBank::kSampleRate);
    }
    EXPECT_TRUE(console.Captured().empty());
}

TEST_F(SoundBankTest, BuildsEachClipOnceAndSharesIt) {
    const auto first = bank.Get("firework");
    const auto again = bank.Get("firework");
    EXPECT_EQ(first.get(), again.get());
}

TEST_F(SoundBankTest, UnknownNamesAreReportedAndGiveNoClip) {
    for (const char* name : {"fireworks", "", "Joker"}) {
        console.ClearCaptured();
        EXPECT_EQ(bank.Get(name), nullptr) << name;
        ASSERT_EQ(console.Captured().size(), 1u) << name;
        EXPECT_EQ(console.Captured()[0].channel, ConsoleChannel::Error);
        EXPECT_NE(console.Captured()[0].text.find("'" + std::string(name) + "'"),
                  std::string::npos);
    }
    // A bad name does not spoil the good ones.
    EXPECT_NE(bank.Get("joker"), nullptr);
}

// Every bank sounds the same whatever order the clips are first asked for in:
// each sound seeds its own noise.
TEST_F(SoundBankTest, IsDeterministicAndOrderIndependent) {
    SoundBank other(console);
    std::vector<std::string> reversed = SoundBank::Names();
    std::reverse(reversed.begin(), reversed.end());
    for (const std::string& name : reversed) {
        other.Get(name);
    }
    for (const std::string& name : SoundBank::Names()) {
        EXPECT_EQ(bank.Get(name)->samples, other.Get(name)->samples) << name;
    }
}

// Clips made ahead on their own thread are the ones Get would make, shared
// the same way; names it does not know are left to Get, which reports them.
TEST_F(SoundBankTest, ClipsMadeAheadAreTheClipsGetMakes) {
    SoundBank ahead(console);
    ahead.SynthesiseAhead({"joker", "firework", "nonsense"});
    ahead.SynthesiseAhead({"jokerCard"});  // a second batch while the first may still run
    for (const char* name : {"joker", "firework", "jokerCard", "mouseClick"}) {
        const auto clip = ahead.Get(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->samples, bank.Get(name)->samples) << name;
        EXPECT_EQ(ahead.Get(name).get(), clip.get()) << name;
    }
    EXPECT_TRUE(console.Captured().empty());
    EXPECT_EQ(ahead.Get("nonsense"), nullptr);
    EXPECT_EQ(console.Captured().size(), 1u);
    // A bank that goes while its clips are still being made waits for them.
    SoundBank({console}).SynthesiseAhead(SoundBank::Names());
}

// No two sounds could be mistaken for each other: their spectrograms (what
// plays when, in which band) overlap far less than a copy or a lightly
// tweaked copy would.
TEST_F(SoundBankTest, SoundsArePairwiseDistinct) {
    const auto& names = SoundBank::Names();
    std::size_t longest = 0;
    for (const std::string& name : names) {
        longest = std::max(longest, bank.Get(name)->samples.size());
    }
    const std::size_t hops = longest / kHop + 1;
    std::vector<std::vector<double>> prints;
    for (const std::string& name : names) {
        prints.push_back(Fingerprint(*bank.Get(name), hops));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            EXPECT_LT(Similarity(prints[i], prints[j]), 0.7) << names[i] << " vs " << names[j];
        }
    }
}

// The share of a clip's energy below `hz`, over its whole length.
double EnergyBelow(const AudioClip& clip, double hz) {
    std::size_t n = 1;
    while (n < clip.samples.size()) {
        n <<= 1;
    }
    std::vector<std::complex<double>> spectrum(n);
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        spectrum[i] = clip.samples[i] / 32768.0;
    }
    Fft(spectrum);
    double below = 0.0;
    double total = 0.0;
    for (std::size_t k = 1; k < n / 2; ++k) {
        const double energy = std::norm(spectrum[k]);
        total += energy;
        if (static_cast<double>(k) * clip.sampleRate / static_cast<double>(n) < hz) {
            below += energy;
        }
    }
    return total > 0.0 ? below / total : 0.0;
}

// The RMS of the loudest 20 ms of a clip: how loud it strikes the ear.
double LoudestMoment(const AudioClip& clip) {
    const auto window = static_cast<std::size_t>(clip.sampleRate / 50);
    double loudest = 0.0;
    for (std::size_t start = 0; start + window <= clip.samples.size(); start += window / 2) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + window; ++i) {
            sum += static_cast<double>(clip.samples[i]) * clip.samples[i];
        }
        loudest = std::max(loudest, std::sqrt(sum / static_cast<double>(window)) / 32768.0);
    }
    return loudest;
}

// A click on a taken tile is answered, not scolded: the refusal sits low,
// short and quieter than the building it does not place.
TEST_F(SoundBankTest, TheRefusalIsLowShortAndSofterThanAPlacement) {
    const auto refusal = bank.Get("refuseBuilding");
    const auto placement = bank.Get("placeBuilding");
    ASSERT_NE(refusal, nullptr);
    EXPECT_GT(EnergyBelow(*refusal, 600.0), 0.85);
    EXPECT_LT(refusal->DurationSeconds(), placement->DurationSeconds());
    EXPECT_LT(Db(LoudestMoment(*refusal)), Db(LoudestMoment(*placement)) - 4.0);
}

struct ClipCase {
    std::string name;
    double minSeconds;
    double maxSeconds;
    double minPeakDb;  // loudest sample, dBFS
    double maxPeakDb;
};

std::ostream& operator<<(std::ostream& out, const ClipCase& c) {
    return out << c.name;
}

class SoundBankClipTest : public SoundBankTest, public ::testing::WithParamInterface<ClipCase> {};

// A usable effect: the right length, a sensible level with headroom, real
// content, no DC offset and no click where it starts or stops.
TEST_P(SoundBankClipTest, IsWellFormed) {
    const ClipCase& c = GetParam();
    const auto clip = bank.Get(c.name);
    ASSERT_NE(clip, nullptr);

    EXPECT_GE(clip->DurationSeconds(), c.minSeconds);
    EXPECT_LE(clip->DurationSeconds(), c.maxSeconds);

    const double peakDb = Db(Peak(*clip));
    EXPECT_GE(peakDb, c.minPeakDb);
    EXPECT_LE(peakDb, c.maxPeakDb);
    EXPECT_GT(Db(Rms(*clip)), -32.0) << "too quiet on the whole";
    EXPECT_LT(std::abs(Mean(*clip)), 0.002) << "DC offset";

    // Starts and ends on silence and gets there smoothly: a click is a step,
    // and any step would show in the outermost quarter millisecond.
    EXPECT_EQ(clip->samples.front(), 0);
    EXPECT_LE(std::abs(clip->samples.back()), 1);
    constexpr std::size_t kEdge = 11;
    EXPECT_LT(Db(EdgePeak(*clip, kEdge, false)), -30.0);
    EXPECT_LT(Db(EdgePeak(*clip, kEdge, true)), -30.0);
}

INSTANTIATE_TEST_SUITE_P(Clips, SoundBankClipTest,
                         ::testing::Values(ClipCase{"mouseEnter", 0.05, 0.15, -14.0, -6.0},
                                           ClipCase{"mouseClick", 0.05, 0.3, -12.0, -5.0},
                                           ClipCase{"placeBuilding", 0.1, 0.6, -9.0, -5.0},
                                           ClipCase{"mergeBuilding", 0.4, 0.9, -9.0, -5.0},
                                           ClipCase{"createBuilding", 0.05, 0.3, -10.0, -5.0},
                                           ClipCase{"createEnvironment", 0.4, 0.9, -12.0, -5.0},
                                           ClipCase{"firework", 0.8, 1.5, -9.0, -5.0},
                                           ClipCase{"joker", 0.4, 0.9, -9.0, -5.0},
                                           ClipCase{"jokerCard", 0.2, 0.9, -9.0, -5.0},
                                           ClipCase{"refuseBuilding", 0.1, 0.3, -16.0, -12.0}),
                         [](const auto& info) { return info.param.name; });

// The ambience loops: its last sample runs on into its first as any two
// neighbouring samples do, at the same level, without a dip to silence.
TEST_F(SoundBankTest, TheAmbienceLoopsWithoutASeam) {
    const auto clip = bank.Get("ambience");
    ASSERT_NE(clip, nullptr);
    const std::vector<std::int16_t>& s = clip->samples;
    ASSERT_GT(clip->DurationSeconds(), 8.0) << "long enough not to be heard repeating soon";
    std::vector<int> steps;
    for (std::size_t i = 1; i < s.size(); ++i) {
        steps.push_back(std::abs(s[i] - s[i - 1]));
    }
    std::sort(steps.begin(), steps.end());
    const int usual = steps[steps.size() * 999 / 1000];
    EXPECT_LE(std::abs(s.front() - s.back()), usual) << "a jump where the loop closes";

    const auto window = static_cast<std::size_t>(0.25 * clip->sampleRate);
    auto rms = [&](std::size_t from) {
        double sum = 0.0;
        for (std::size_t i = from; i < from + window; ++i) {
            sum += static_cast<double>(s[i]) * s[i];
        }
        return std::sqrt(sum / static_cast<double>(window)) / 32768.0;
    };
    const double start = Db(rms(0));
    const double end = Db(rms(s.size() - window));
    EXPECT_NEAR(start, end, 4.0) << "the level changes where the loop closes";
    EXPECT_GT(start, Db(Rms(*clip)) - 10.0) << "a dip at the loop's start";

    const double peakDb = Db(Peak(*clip));
    EXPECT_LT(peakDb, -9.0) << "an ambience stays quiet";
    EXPECT_GT(peakDb, -18.0);
    EXPECT_LT(std::abs(Mean(*clip)), 0.002) << "DC offset";
}

}  // namespace
}  // namespace pz
