/*
 * Checks two AudioDevice implementations and the factory that picks between them. The null device
 * runs on a clock the tests move by hand, and its play log shows what was started with which
 * values. The OpenAL device is tried on OpenAL's null backend for calls and tear-down, then as a
 * loopback device, where the tests pull samples out and measure level and frequency. A shared
 * fixture captures the console, so warnings and errors count as results; capture starts before a
 * device is built.
 */
#include "platform/audio/AudioDeviceFactory.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/null/NullAudioDevice.h"
#include "platform/audio/openal/OpenAlAudioDevice.h"
#include "platform/base/Console.h"
#include "support/ParamName.h"

namespace pz {
namespace {

// Used for both the clips and the loopback output. The bare sample counts below depend on it: 4410
// is 0.1 s, 8820 is 0.2 s and 2000 is about 45 ms.
constexpr int kRate = 44100;

// OpenAL chooses its backend once, at the first ALC call of the process.
// Pinning it to the null backend before any test runs keeps the suite
// silent on a developer's machine and working on a machine without sound.
class SilentOpenAlEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { setenv("ALSOFT_DRIVERS", "null", 1); }
};

// The variable exists so that its initializer registers the environment before the tests are run.
// GoogleTest takes ownership and deletes it, so nothing here may.
const auto* const kSilentOpenAl = ::testing::AddGlobalTestEnvironment(new SilentOpenAlEnvironment);

// Makes a 16-bit sine clip; one second is 44100 samples. The amplitude is a share of full scale
// and must not exceed 1, or the value leaves the int16 range: 0.25 peaks at 8192.
std::shared_ptr<const AudioClip> SineClip(std::string name, double seconds, double frequency,
                                          double amplitude = 0.25) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = kRate;
    const auto count = static_cast<std::size_t>(std::lround(seconds * kRate));
    for (std::size_t i = 0; i < count; ++i) {
        const double value = amplitude * std::sin(2.0 * std::numbers::pi * frequency *
                                                  static_cast<double>(i) / kRate);
        clip->samples.push_back(static_cast<std::int16_t>(std::lround(value * 32767.0)));
    }
    return clip;
}

int CountLines(const Console& console, ConsoleChannel channel) {
    int count = 0;
    for (const auto& line : console.Captured()) {
        count += line.channel == channel ? 1 : 0;
    }
    return count;
}

std::string AllLines(const Console& console) {
    std::string text;
    for (const auto& line : console.Captured()) {
        text += line.text + "\n";
    }
    return text;
}

class QuietConsoleTest : public ::testing::Test {
  protected:
    // Capture starts in the base constructor, before a derived fixture builds its device, so a
    // message from the device's own construction is caught too.
    QuietConsoleTest() {
        console.SetEcho(false);
        console.StartCapture();
    }

    // A base-class member outlives the members of derived fixtures, so the console is still there
    // while their device is torn down.
    Console console;
};

// --- The null device ----------------------------------------------------

class NullAudioDeviceTest : public QuietConsoleTest {
  protected:
    NullAudioDeviceTest() : device(console, [this] { return now; }) {}

    SourceId SourceWith(std::shared_ptr<const AudioClip> clip) {
        const SourceId id = device.CreateSource();
        device.SetClip(id, std::move(clip));
        return id;
    }

    // Seconds, read by the device's clock. Declared ahead of device, so it has its value before
    // the device can ask for the time and lasts until the device is gone.
    double now = 100.0;
    NullAudioDevice device;
    std::shared_ptr<const AudioClip> second = SineClip("second", 1.0, 440.0);
};

TEST_F(NullAudioDeviceTest, RecordsEveryPlayWithClipPitchAndGain) {
    const SourceId a = SourceWith(second);
    const SourceId b = SourceWith(SineClip("other", 0.5, 880.0));
    device.SetPitch(a, 1.5f);
    device.SetGain(a, 0.25f);
    device.SetListenerGain(0.5f);
    device.Play(a);
    device.Play(b);

    ASSERT_EQ(device.plays().size(), 2u);
    const auto& first = device.plays()[0];
    EXPECT_EQ(first.source, a);
    EXPECT_EQ(first.clip, "second");
    EXPECT_FLOAT_EQ(first.pitch, 1.5f);
    EXPECT_FLOAT_EQ(first.gain, 0.25f);
    // The listener gain is logged on its own: the gain above stays 0.25 and is not scaled to
    // 0.125.
    EXPECT_FLOAT_EQ(first.listenerGain, 0.5f);
    EXPECT_EQ(device.plays()[1].clip, "other");
    EXPECT_FLOAT_EQ(device.plays()[1].pitch, 1.0f);
    EXPECT_TRUE(console.Captured().empty()) << AllLines(console);

    device.ClearPlays();
    EXPECT_TRUE(device.plays().empty());
}

TEST_F(NullAudioDeviceTest, ALoopPlaysUntilStoppedAndRecordsItsBusGain) {
    const SourceId id = SourceWith(second);
    device.SetLooping(id, true);
    device.SetBus(id, AudioBus::Ambience);
    device.SetGain(id, 0.5f);
    device.SetBusGain(AudioBus::Ambience, 0.5f);
    device.Play(id);
    now += 10.0;
    EXPECT_TRUE(device.IsPlaying(id));
    device.Stop(id);
    EXPECT_FALSE(device.IsPlaying(id));
    ASSERT_EQ(device.plays().size(), 1u);
    // Source gain times bus gain, 0.5 x 0.5; unlike the listener gain, the bus is part of the
    // logged gain.
    EXPECT_FLOAT_EQ(device.plays()[0].gain, 0.25f);
    device.SetBusGain(AudioBus::Ambience, -1.0f);
    EXPECT_FLOAT_EQ(device.BusGain(AudioBus::Ambience), 0.5f) << "a bad gain is refused";
    EXPECT_EQ(CountLines(console, ConsoleChannel::Warning), 1) << AllLines(console);
}

TEST_F(NullAudioDeviceTest, PlayLogKeepsOnlyTheLastPlaysInOrder) {
    const SourceId id = SourceWith(second);
    // Over three times the log's length, so old entries have to make way repeatedly.
    const std::size_t total = NullAudioDevice::kPlayLogLength * 3 + 7;
    for (std::size_t i = 0; i < total; ++i) {
        // The gain tells the plays apart: it is recorded as it was set.
        device.SetGain(id, static_cast<float>(i) / static_cast<float>(total));
        device.Play(id);
        ASSERT_LE(device.plays().size(), NullAudioDevice::kPlayLogLength) << "after play " << i;
    }
    ASSERT_EQ(device.plays().size(), NullAudioDevice::kPlayLogLength);
    for (std::size_t k = 0; k < device.plays().size(); ++k) {
        // Entry 0 is the oldest play still held. For a log of length L, total is 3L + 7, so entry
        // 0 is play 2L + 7 and the last entry is play total - 1.
        const std::size_t play = total - NullAudioDevice::kPlayLogLength + k;
        EXPECT_FLOAT_EQ(device.plays()[k].gain,
                        static_cast<float>(play) / static_cast<float>(total))
            << "entry " << k;
    }
}

TEST_F(NullAudioDeviceTest, PlayingAgainRestartsTheClip) {
    const SourceId id = SourceWith(second);
    device.Play(id);
    // 0.2 s of the clip are left. The pitch change alone would end it at 0.8 + 0.2 / 1.2, about
    // 0.97 s; the restart moves the end to 0.8 + 1 / 1.2, about 1.63 s.
    now += 0.8;
    device.SetPitch(id, 1.2f);  // the next start uses the new pitch
    device.Play(id);
    now += 0.5;  // 1.3 s after the first start: only the restart still sounds
    EXPECT_TRUE(device.IsPlaying(id));
    now += 0.4;  // 1/1.2 s after the restart
    EXPECT_FALSE(device.IsPlaying(id));

    ASSERT_EQ(device.plays().size(), 2u);
    EXPECT_FLOAT_EQ(device.plays()[0].pitch, 1.0f);
    EXPECT_FLOAT_EQ(device.plays()[1].pitch, 1.2f);
}

// For the one-second clip the end is 1 / pitch without a change, otherwise changeAt + (1 - pitch *
// changeAt) / changedPitch. For 2, 0.125 and 0.5 that is 0.125 + 0.75 / 0.5 = 1.625.
struct LengthCase {
    float pitch;
    float changeAt;  // seconds after the start; negative: no change
    float changedPitch;
    double expectedEnd;  // seconds after the start
};

std::ostream& operator<<(std::ostream& out, const LengthCase& c) {
    return out << "pitch " << c.pitch << ", change at " << c.changeAt << " to " << c.changedPitch
               << ", ends at " << c.expectedEnd;
}

class NullPlaybackLengthTest : public NullAudioDeviceTest,
                               public ::testing::WithParamInterface<LengthCase> {};

// A one-second clip lasts 1 / pitch; a pitch change mid-play stretches or
// squeezes only what is left of it.
TEST_P(NullPlaybackLengthTest, EndsWhenTheClipRunsOut) {
    const LengthCase& c = GetParam();
    const SourceId id = SourceWith(second);
    device.SetPitch(id, c.pitch);
    const double start = now;
    device.Play(id);
    if (c.changeAt >= 0.0f) {
        now = start + c.changeAt;
        device.SetPitch(id, c.changedPitch);
    }
    // Asked 10 ms on either side of the expected end, so rounding in the float pitches does not
    // decide the answer.
    now = start + c.expectedEnd - 0.01;
    EXPECT_TRUE(device.IsPlaying(id));
    now = start + c.expectedEnd + 0.01;
    EXPECT_FALSE(device.IsPlaying(id));
}

INSTANTIATE_TEST_SUITE_P(Pitches, NullPlaybackLengthTest,
                         ::testing::Values(LengthCase{1.0f, -1.0f, 0.0f, 1.0},
                                           LengthCase{2.0f, -1.0f, 0.0f, 0.5},
                                           LengthCase{0.8f, -1.0f, 0.0f, 1.25},
                                           // half the clip at 1, the other half at 2
                                           LengthCase{1.0f, 0.5f, 2.0f, 0.75},
                                           // a quarter at 2, the rest at 0.5
                                           LengthCase{2.0f, 0.125f, 0.5f, 1.625}),
                         [](const auto& info) {
                             const LengthCase& c = info.param;
                             std::string name = "Pitch" + test::NumberName(c.pitch);
                             // The change has to show in the name: two cases start at pitch 1 and
                             // two at pitch 2, and GoogleTest rejects duplicate test names.
                             if (c.changeAt >= 0.0f) {
                                 name += "Then" + test::NumberName(c.changedPitch) + "At" +
                                         test::NumberName(c.changeAt);
                             }
                             return name;
                         });

// A pause holds every voice where it is: the time paused is no time played,
// and a voice started while paused begins when the device resumes.
TEST_F(NullAudioDeviceTest, PausingHoldsEveryVoiceWhereItIs) {
    const SourceId early = SourceWith(second);  // a second long
    device.Play(early);
    now += 0.6;
    // early has 0.4 s left here. The 30 s below would end it many times over if the pause counted
    // as playing time.
    device.SetPaused(true);
    EXPECT_TRUE(device.Paused());
    const SourceId late = SourceWith(second);
    // The playing time of late starts at the resume: 0.3 + 0.2 s, then 0.6 s more, makes 1.1 s and
    // ends it.
    device.Play(late);
    now += 30.0;
    EXPECT_TRUE(device.IsPlaying(early)) << "held, not finished";
    EXPECT_TRUE(device.IsPlaying(late));
    device.SetPaused(false);
    now += 0.3;
    EXPECT_TRUE(device.IsPlaying(early));  // 0.9 s of its second played
    now += 0.2;
    EXPECT_FALSE(device.IsPlaying(early));
    EXPECT_TRUE(device.IsPlaying(late));  // 0.5 s played
    now += 0.6;
    EXPECT_FALSE(device.IsPlaying(late));
}

TEST_F(NullAudioDeviceTest, SetClipAndDestroyStopTheSource) {
    const SourceId id = SourceWith(second);
    device.Play(id);
    ASSERT_TRUE(device.IsPlaying(id));
    // The old clip would have run for another second, as now has not moved; the stop comes from
    // SetClip.
    device.SetClip(id, SineClip("third", 1.0, 220.0));
    EXPECT_FALSE(device.IsPlaying(id));

    device.Play(id);
    EXPECT_EQ(device.plays().back().clip, "third");
    EXPECT_EQ(device.SourceCount(), 1u);
    device.DestroySource(id);
    EXPECT_EQ(device.SourceCount(), 0u);
    EXPECT_FALSE(device.IsPlaying(id));
    EXPECT_TRUE(console.Captured().empty()) << AllLines(console);
}

TEST_F(NullAudioDeviceTest, SourceIdsAreUniqueAndNeverZero) {
    std::vector<SourceId> ids;
    // Each source is freed at once, so a device that reused slots as ids would hand out the same
    // one again.
    for (int i = 0; i < 5; ++i) {
        ids.push_back(device.CreateSource());
        device.DestroySource(ids.back());  // a freed id is not handed out again
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], SourceId{});
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(ids[i], ids[j]);
        }
    }
}

// Both flags false means the source's gain. The test looks at listener first, so pitch has no
// effect when listener is true. The text in what becomes the test name, so it has to be unique and
// made of letters, digits or underscores.
struct BadValueCase {
    std::string what;
    bool listener;  // listener gain instead of the source's
    bool pitch;     // pitch instead of gain
    float value;
};

// Test names and failure messages show the case, not the struct's bytes.
void PrintTo(const BadValueCase& c, std::ostream* os) {
    *os << c.what << " ("
        << (c.listener ? "listener gain"
            : c.pitch  ? "pitch"
                       : "gain")
        << " " << c.value << ")";
}

class NullBadValueTest : public NullAudioDeviceTest,
                         public ::testing::WithParamInterface<BadValueCase> {};

// A bad value is named in one warning and the last good one stays in force.
TEST_P(NullBadValueTest, WarnsOnceAndKeepsTheLastGoodValue) {
    const BadValueCase& c = GetParam();
    const SourceId id = SourceWith(second);
    // Good values other than 1, so falling back to 1 instead of keeping these would show.
    device.SetPitch(id, 1.25f);
    device.SetGain(id, 0.5f);
    device.SetListenerGain(0.75f);
    if (c.listener) {
        device.SetListenerGain(c.value);
    } else if (c.pitch) {
        device.SetPitch(id, c.value);
    } else {
        device.SetGain(id, c.value);
    }
    // One line in all: the three good settings above must be silent as well.
    ASSERT_EQ(console.Captured().size(), 1u) << AllLines(console);
    EXPECT_EQ(console.Captured()[0].channel, ConsoleChannel::Warning);

    device.Play(id);
    ASSERT_EQ(device.plays().size(), 1u);
    EXPECT_FLOAT_EQ(device.plays()[0].pitch, 1.25f);
    EXPECT_FLOAT_EQ(device.plays()[0].gain, 0.5f);
    EXPECT_FLOAT_EQ(device.plays()[0].listenerGain, 0.75f);
    EXPECT_FLOAT_EQ(device.ListenerGain(), 0.75f);
}

// NaN compares false with every number, so a range check of the form value < 0 alone would let it
// pass.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(Values, NullBadValueTest,
                         ::testing::Values(BadValueCase{"ZeroPitch", false, true, 0.0f},
                                           BadValueCase{"NegativePitch", false, true, -1.0f},
                                           BadValueCase{"NaNPitch", false, true, kNaN},
                                           BadValueCase{"HugePitch", false, true,
                                                        AudioDevice::kMaxPitch * 2.0f},
                                           BadValueCase{"NegativeGain", false, false, -0.1f},
                                           BadValueCase{"NaNGain", false, false, kNaN},
                                           BadValueCase{"InfiniteGain", false, false, kInf},
                                           BadValueCase{"NegativeListenerGain", true, false, -1.0f},
                                           BadValueCase{"NaNListenerGain", true, false, kNaN}),
                         [](const auto& info) { return info.param.what; });

// Calls on a source that is gone each leave a warning and do nothing; asking
// whether it plays is an ordinary question and stays quiet.
TEST_F(NullAudioDeviceTest, UnknownSourcesWarnAndChangeNothing) {
    const SourceId gone = SourceWith(second);
    device.DestroySource(gone);
    for (SourceId id : {gone, SourceId{}}) {
        console.ClearCaptured();
        device.SetClip(id, second);
        device.SetPitch(id, 1.0f);
        device.SetGain(id, 1.0f);
        device.Play(id);
        device.DestroySource(id);
        EXPECT_FALSE(device.IsPlaying(id));
        // SetClip, SetPitch, SetGain, Play and DestroySource warn once each; IsPlaying adds
        // nothing. The capture is cleared per id, so the count starts from zero each time.
        EXPECT_EQ(CountLines(console, ConsoleChannel::Warning), 5) << AllLines(console);
    }
    EXPECT_TRUE(device.plays().empty());
    EXPECT_EQ(device.SourceCount(), 0u);
}

TEST_F(NullAudioDeviceTest, UnusableClipsAreRefusedAndPlayWarns) {
    auto empty = std::make_shared<AudioClip>();
    empty->name = "empty";
    // A full copy of a good clip, so the zero rate set next is the one thing wrong with it.
    auto noRate = std::make_shared<AudioClip>(*SineClip("noRate", 0.1, 440.0));
    noRate->sampleRate = 0;

    const SourceId never = device.CreateSource();
    device.Play(never);
    for (const std::shared_ptr<const AudioClip>& bad :
         std::vector<std::shared_ptr<const AudioClip>>{empty, noRate, nullptr}) {
        // The source first holds a good clip. A refused one must not leave that in place, or Play
        // would start it and log an entry.
        const SourceId id = SourceWith(second);
        device.SetClip(id, bad);
        device.Play(id);
        EXPECT_FALSE(device.IsPlaying(id));
    }
    EXPECT_TRUE(device.plays().empty());
    // "never" and the null clip: "no clip"; empty and noRate: refused + no clip
    EXPECT_EQ(CountLines(console, ConsoleChannel::Warning), 6) << AllLines(console);
    EXPECT_NE(AllLines(console).find("'empty'"), std::string::npos);
    EXPECT_NE(AllLines(console).find("'noRate'"), std::string::npos);
}

// --- The factory --------------------------------------------------------

TEST_F(QuietConsoleTest, HeadlessGetsTheNullDeviceWithoutAWord) {
    const auto device = CreateAudioDevice(true, console);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->BackendName(), "null");
    EXPECT_NE(dynamic_cast<NullAudioDevice*>(device.get()), nullptr);
    EXPECT_TRUE(console.Captured().empty()) << AllLines(console);
}

TEST_F(QuietConsoleTest, MissingSoundDeviceFallsBackToSilenceWithOneWarning) {
    // The third argument names a device that is not expected to exist, so opening it fails and the
    // factory falls back.
    const auto device = CreateAudioDevice(false, console, "plazora-no-such-sound-card");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->BackendName(), "null");
    ASSERT_EQ(console.Captured().size(), 1u) << AllLines(console);
    EXPECT_EQ(console.Captured()[0].channel, ConsoleChannel::Warning);
    EXPECT_NE(console.Captured()[0].text.find("without sound"), std::string::npos);

    // The game goes on as if nothing happened.
    const SourceId id = device->CreateSource();
    device->SetClip(id, SineClip("click", 0.1, 1000.0));
    device->Play(id);
    device->Update();
    EXPECT_EQ(console.Captured().size(), 1u) << AllLines(console);
}

// --- OpenAL on its null backend -----------------------------------------

TEST_F(QuietConsoleTest, OpenAlPlaysAndTearsDownWithoutErrors) {
    auto device = CreateAudioDevice(false, console);
    ASSERT_NE(device, nullptr);
    // Stops here if the factory fell back, since the checks below would then say nothing about
    // OpenAL.
    ASSERT_EQ(device->BackendName(), "OpenAL") << AllLines(console);

    const auto clip = SineClip("tone", 2.0, 440.0);
    const SourceId a = device->CreateSource();
    const SourceId b = device->CreateSource();
    device->SetClip(a, clip);
    device->SetClip(b, clip);
    device->SetPitch(a, 1.5f);
    device->SetGain(b, 2.0f);
    device->SetListenerGain(0.5f);
    device->Play(a);
    device->Play(a);  // restart
    device->Play(b);
    EXPECT_TRUE(device->IsPlaying(a));
    EXPECT_TRUE(device->IsPlaying(b));
    device->Update();
    device->DestroySource(a);  // while playing
    EXPECT_FALSE(device->IsPlaying(a));
    device->Update();
    // Reset by hand so that anything logged while closing is captured before the check.
    device.reset();  // with b still playing
    EXPECT_TRUE(console.Captured().empty()) << AllLines(console);
}

TEST_F(QuietConsoleTest, OpenAlUploadsEachClipOnceAndReleasesItWhenUnused) {
    std::string failure;
    // Opened without the factory, because BufferCount and Render are called on the concrete type.
    auto device = OpenAlAudioDevice::Open(console, {}, failure);
    ASSERT_NE(device, nullptr) << failure;

    auto clip = SineClip("shared", 0.5, 440.0);
    const SourceId a = device->CreateSource();
    const SourceId b = device->CreateSource();
    device->SetClip(a, clip);
    device->SetClip(b, clip);
    EXPECT_EQ(device->BufferCount(), 1u);

    device->Play(a);
    device->Update();
    EXPECT_EQ(device->BufferCount(), 1u);  // still held by the sources and by us

    // Three owners have to let go before the buffer counts as unused: source a, source b and the
    // local clip. The number is read after Update, which gives the device its turn to drop the
    // buffer.
    device->DestroySource(a);
    device->SetClip(b, nullptr);
    clip.reset();
    device->Update();
    EXPECT_EQ(device->BufferCount(), 0u);

    // Render() only works on a loopback device; on a real one it says so.
    EXPECT_TRUE(device->Render(64).empty());
    EXPECT_EQ(CountLines(console, ConsoleChannel::Warning), 1) << AllLines(console);
    EXPECT_EQ(CountLines(console, ConsoleChannel::Error), 0) << AllLines(console);
}

// --- OpenAL rendered offline --------------------------------------------

double Rms(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    // Root mean square over the half-open range from..to; to must not exceed the vector's size. A
    // sine of amplitude 0.1 gives about 0.071. An empty range gives 0 instead of a division by
    // zero.
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// Frequency from the first to the last rising zero crossing, interpolated
// between samples.
double Frequency(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    // -1 marks that no crossing has been seen; a real position is at least 0, since i starts at 1
    // or later.
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        // Strictly below, then at or above zero: a sample of exactly 0 completes one crossing and
        // cannot start another.
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            // Position where the straight line between the two samples meets zero. From -0.1 to
            // 0.3 the added part is -0.1 / -0.4 = 0.25 of a sample.
            const double t = static_cast<double>(i - 1) +
                             samples[i - 1] / static_cast<double>(samples[i - 1] - samples[i]);
            if (first < 0.0) {
                first = t;
            }
            last = t;
            ++crossings;
        }
    }
    // n crossings span n - 1 periods: 67 crossings over 6600 samples are 66 * 44100 / 6600 = 441
    // Hz. With fewer than two there is no period to measure, and the 0 fails the callers'
    // comparisons.
    return crossings > 1 ? (crossings - 1) * kRate / (last - first) : 0.0;
}

class LoopbackTest : public QuietConsoleTest {
  protected:
    void SetUp() override {
        std::string failure;
        // A failed ASSERT here skips the test body, so the tests use device without checking it;
        // TearDown still runs and copes with a null pointer.
        device = OpenAlAudioDevice::OpenLoopback(console, kRate, failure);
        ASSERT_NE(device, nullptr) << failure;
    }

    void TearDown() override {
        // Closed before counting, so messages from the tear-down are included. Tests on this
        // fixture therefore may not provoke a warning.
        device.reset();
        EXPECT_EQ(CountLines(console, ConsoleChannel::Error), 0) << AllLines(console);
        EXPECT_EQ(CountLines(console, ConsoleChannel::Warning), 0) << AllLines(console);
    }

    std::vector<float> RenderSeconds(double seconds) {
        // Rendering is what moves playback on, as no sound card pulls samples from a loopback
        // device. 0.3 s are 13230 frames, and the tests read the result as one float per frame.
        return device->Render(static_cast<int>(std::lround(seconds * kRate)));
    }

    std::unique_ptr<OpenAlAudioDevice> device;
};

struct PitchCase {
    float pitch;
    double expectedHz;
};

std::ostream& operator<<(std::ostream& out, const PitchCase& c) {
    return out << "pitch " << c.pitch << " -> " << c.expectedHz << " Hz";
}

class LoopbackPitchTest : public LoopbackTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(LoopbackPitchTest, PlaysTheClipAtItsPitch) {
    const SourceId id = device->CreateSource();
    // 441 Hz is exactly 100 samples per period at kRate. At pitch 2 this clip lasts 0.5 s, so the
    // 0.3 s rendered below stay inside it in all four cases.
    device->SetClip(id, SineClip("a4", 1.0, 441.0));
    device->SetPitch(id, GetParam().pitch);
    device->Play(id);
    const auto out = RenderSeconds(0.3);
    // Skip the first few milliseconds in which the mixer fades the voice in.
    EXPECT_GT(Rms(out, 2000, out.size()), 0.05);
    EXPECT_NEAR(Frequency(out, 2000, out.size()), GetParam().expectedHz,
                0.005 * GetParam().expectedHz);
}

INSTANTIATE_TEST_SUITE_P(Pitches, LoopbackPitchTest,
                         ::testing::Values(PitchCase{1.0f, 441.0}, PitchCase{2.0f, 882.0},
                                           PitchCase{0.5f, 220.5}, PitchCase{1.37f, 604.17}),
                         [](const auto& info) {
                             return "Pitch" + test::NumberName(info.param.pitch);
                         });

struct GainCase {
    float sourceGain;
    float listenerGain;
};

std::ostream& operator<<(std::ostream& out, const GainCase& c) {
    return out << "source gain " << c.sourceGain << ", listener gain " << c.listenerGain;
}

class LoopbackGainTest : public LoopbackTest, public ::testing::WithParamInterface<GainCase> {};

// Output level scales with source gain times listener gain, above 1 too.
TEST_P(LoopbackGainTest, ScalesTheOutputLevel) {
    // An amplitude of 0.1 leaves headroom: at gain 2 the peak is 0.2, so clipping does not bend
    // the measured ratio.
    const auto clip = SineClip("tone", 1.0, 441.0, 0.1);
    const SourceId reference = device->CreateSource();
    device->SetClip(reference, clip);
    device->Play(reference);
    // The level at gain 1 is the yardstick, so whatever fixed scaling the mixer applies cancels
    // out in the ratio. The first 2000 samples are skipped for the fade-in.
    const double unity = Rms(RenderSeconds(0.2), 2000, 8820);
    device->DestroySource(reference);
    ASSERT_GT(unity, 0.01);

    const SourceId id = device->CreateSource();
    device->SetClip(id, clip);
    device->SetGain(id, GetParam().sourceGain);
    device->SetListenerGain(GetParam().listenerGain);
    device->Play(id);
    const double level = Rms(RenderSeconds(0.2), 2000, 8820);
    const double expected = GetParam().sourceGain * GetParam().listenerGain;
    // The fixed 1e-3 is for the case of gain 0, where the relative part of the tolerance is 0 too.
    EXPECT_NEAR(level / unity, expected, 0.05 * expected + 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Gains, LoopbackGainTest,
                         ::testing::Values(GainCase{0.5f, 1.0f}, GainCase{1.0f, 0.25f},
                                           GainCase{2.0f, 1.0f}, GainCase{0.0f, 1.0f}),
                         [](const auto& info) {
                             return "Source" + test::NumberName(info.param.sourceGain) +
                                    "Listener" + test::NumberName(info.param.listenerGain);
                         });

TEST_F(LoopbackTest, StopsWhenTheClipEndsSoonerAtHigherPitch) {
    const auto clip = SineClip("short", 0.2, 441.0);
    const SourceId normal = device->CreateSource();
    const SourceId fast = device->CreateSource();
    device->SetClip(normal, clip);
    device->SetClip(fast, clip);
    device->SetPitch(fast, 2.0f);
    device->Play(normal);
    device->Play(fast);
    // fast is done after 0.1 s, normal after 0.2 s; 0.15 s falls between the two.
    RenderSeconds(0.15);
    EXPECT_TRUE(device->IsPlaying(normal));
    EXPECT_FALSE(device->IsPlaying(fast));
    const auto tail = RenderSeconds(0.1);
    EXPECT_FALSE(device->IsPlaying(normal));
    // The tail covers 0.15 s to 0.25 s, so its first half still holds the end of normal and its
    // second half must be silent.
    EXPECT_LT(Rms(tail, tail.size() / 2, tail.size()), 1e-4);
}

TEST_F(LoopbackTest, PlayingAgainRestartsFromTheBeginning) {
    const SourceId id = device->CreateSource();
    device->SetClip(id, SineClip("short", 0.3, 441.0));
    device->Play(id);
    RenderSeconds(0.2);
    device->Play(id);
    // 0.4 s after the first start: only a restart can still be sounding.
    const auto out = RenderSeconds(0.2);
    EXPECT_TRUE(device->IsPlaying(id));
    // The restart came 0.2 s in, so these samples cover 0.1 s to 0.2 s of the clip's second run.
    // The 0.15 s below take it to 0.35 s, past the clip's 0.3 s.
    EXPECT_GT(Rms(out, 4410, out.size()), 0.05);
    RenderSeconds(0.15);
    EXPECT_FALSE(device->IsPlaying(id));
}

TEST_F(LoopbackTest, ALoopingSourcePlaysOnUntilStopped) {
    const SourceId id = device->CreateSource();
    device->SetClip(id, SineClip("short", 0.2, 441.0));
    device->SetLooping(id, true);
    device->Play(id);
    // Three times the clip's length: only a loop still sounds.
    const auto out = RenderSeconds(0.6);
    EXPECT_TRUE(device->IsPlaying(id));
    EXPECT_GT(Rms(out, out.size() - 4410, out.size()), 0.05);
    device->Stop(id);
    EXPECT_FALSE(device->IsPlaying(id));
    // The first 2000 samples are left out because the mixer may take a moment to fade the voice
    // out.
    EXPECT_LT(Rms(RenderSeconds(0.1), 2000, 4410), 1e-4);
    // Unlooped while it plays, it ends with the pass it is in.
    device->Play(id);
    // 0.3 s is halfway through the second pass, which runs from 0.2 s to 0.4 s; 0.2 s more go past
    // its end.
    RenderSeconds(0.3);
    device->SetLooping(id, false);
    RenderSeconds(0.2);
    EXPECT_FALSE(device->IsPlaying(id));
}

// A bus's gain scales its own sources only, also those already playing.
TEST_F(LoopbackTest, ABussGainScalesItsSourcesOnly) {
    // The four renders of 0.2 s use 0.8 s of this one-second clip; further measurements soon run
    // into its end.
    const auto clip = SineClip("tone", 1.0, 441.0, 0.1);
    const SourceId effect = device->CreateSource();
    device->SetClip(effect, clip);
    device->Play(effect);
    const double unity = Rms(RenderSeconds(0.2), 2000, 8820);
    ASSERT_GT(unity, 0.01);
    device->SetBusGain(AudioBus::Ambience, 0.25f);
    // A new source is on the effects bus, so lowering the ambience gain must leave it alone.
    EXPECT_NEAR(Rms(RenderSeconds(0.2), 2000, 8820) / unity, 1.0, 0.05) << "the effects bus";
    device->SetBus(effect, AudioBus::Ambience);
    EXPECT_NEAR(Rms(RenderSeconds(0.2), 2000, 8820) / unity, 0.25, 0.02) << "moved to the bus";
    device->SetGain(effect, 2.0f);
    EXPECT_NEAR(Rms(RenderSeconds(0.2), 2000, 8820) / unity, 0.5, 0.03) << "source times bus";
    EXPECT_FLOAT_EQ(device->BusGain(AudioBus::Ambience), 0.25f);
    EXPECT_FLOAT_EQ(device->BusGain(AudioBus::Effects), 1.0f);
}

TEST_F(LoopbackTest, ChangingTheClipStopsTheSource) {
    const SourceId id = device->CreateSource();
    device->SetClip(id, SineClip("long", 1.0, 441.0));
    device->Play(id);
    RenderSeconds(0.05);
    device->SetClip(id, SineClip("other", 1.0, 882.0));
    EXPECT_FALSE(device->IsPlaying(id));
    EXPECT_LT(Rms(RenderSeconds(0.1), 2000, 4410), 1e-4);

    device->Play(id);
    const auto out = RenderSeconds(0.2);
    // The new clip is an octave above the old one's 441 Hz, so the frequency tells which of them
    // is heard.
    EXPECT_NEAR(Frequency(out, 2000, out.size()), 882.0, 5.0);
}

// While paused the device mixes silence and every voice keeps its place; a
// voice started meanwhile waits for the resume.
TEST_F(LoopbackTest, PausingSilencesAndResumingGoesOn) {
    const SourceId playing = device->CreateSource();
    device->SetClip(playing, SineClip("long", 0.5, 441.0));
    device->Play(playing);
    RenderSeconds(0.3);
    device->SetPaused(true);
    const SourceId waiting = device->CreateSource();
    device->SetClip(waiting, SineClip("later", 0.5, 882.0));
    device->Play(waiting);
    // Twice the length of either clip, so a voice that ran on during the pause would be over by
    // the resume.
    const auto silent = RenderSeconds(1.0);
    EXPECT_LT(Rms(silent, 2000, silent.size()), 1e-4);
    EXPECT_TRUE(device->IsPlaying(playing));
    EXPECT_TRUE(device->IsPlaying(waiting));

    device->SetPaused(false);
    const auto resumed = RenderSeconds(0.15);
    EXPECT_GT(Rms(resumed, 2000, resumed.size()), 0.05);
    // 0.45 s of the first clip are over by now, and it ends 0.05 s later,
    // well before the one started while paused.
    RenderSeconds(0.1);
    // 0.55 s of playing time have gone by for the first clip, but 0.25 s for the second.
    EXPECT_FALSE(device->IsPlaying(playing));
    EXPECT_TRUE(device->IsPlaying(waiting));
    const auto rest = RenderSeconds(0.1);
    // With the first clip over, 882 Hz is alone in the output and its crossings can be counted.
    // The voice is long past its fade-in, so the measurement starts at sample 0.
    EXPECT_NEAR(Frequency(rest, 0, rest.size()), 882.0, 5.0);
}

// Each device keeps its own context current while it works, so two of them
// never play into each other.
TEST_F(LoopbackTest, TwoDevicesStaySeparate) {
    std::string failure;
    auto other = OpenAlAudioDevice::OpenLoopback(console, kRate, failure);
    ASSERT_NE(other, nullptr) << failure;
    const SourceId id = device->CreateSource();
    device->SetClip(id, SineClip("tone", 1.0, 441.0));
    // Creating this source last leaves the other device's context current, so the Play on device
    // below has to switch back first.
    const SourceId otherId = other->CreateSource();  // made current last
    other->SetClip(otherId, SineClip("tone", 1.0, 882.0));
    device->Play(id);

    // Nothing was played on other, so a sound here would have come from device's source.
    EXPECT_LT(Rms(other->Render(4410), 0, 4410), 1e-4);
    const auto out = RenderSeconds(0.2);
    EXPECT_NEAR(Frequency(out, 2000, out.size()), 441.0, 3.0);
    EXPECT_FALSE(other->IsPlaying(otherId));
}

}  // namespace
}  // namespace pz
