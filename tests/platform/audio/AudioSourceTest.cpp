/*
 * Drives audio source components through a test engine whose sound goes to a null device, and
 * reads back what that device recorded. The fixture puts a source on a new scene object; a test
 * sets its public fields, calls Play, then looks at the play records, the voice count or the error
 * text. Clip lengths are measured in game time, which the tests advance through the engine helper.
 */
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/audio/null/NullAudioDevice.h"
#include "platform/scene/SceneObject.h"
#include "support/TestEngine.h"

namespace pz {
namespace {

// A clip of `seconds` of silence.
std::shared_ptr<const AudioClip> Clip(std::string name, double seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    // The count is cut to a whole number: 0.5 s at a rate of 48000 would give 24000 zero samples.
    clip->samples.assign(static_cast<std::size_t>(seconds * clip->sampleRate), 0);
    return clip;
}

class AudioSourceTest : public ::testing::Test {
  protected:
    // The source belongs to its scene object, so the returned reference ends with the component or
    // the object.
    AudioSource& MakeSource(const std::string& name = "Speaker") {
        SceneObject& object = t.GetScene().CreateObject(name);
        auto& source = object.AddComponent<AudioSource>();
        source.clip = clip;
        return source;
    }
    // Looked up on each call, so it follows a device swapped in mid-test. Any other device type
    // makes the reference cast throw std::bad_cast.
    NullAudioDevice& Device() { return dynamic_cast<NullAudioDevice&>(t.engine.GetAudio()); }

    test::TestEngine t;
    std::shared_ptr<const AudioClip> clip = Clip("beep", 0.5);
};

TEST_F(AudioSourceTest, TheEngineStartsWithARecordingNullDevice) {
    EXPECT_EQ(t.engine.GetAudio().BackendName(), "null");
    // A null device must leave the null backend in place, since GetAudio hands out a reference and
    // callers cannot check for none.
    t.engine.SetAudioDevice(nullptr);
    EXPECT_EQ(t.engine.GetAudio().BackendName(), "null");
}

TEST_F(AudioSourceTest, PlaysItsClipWithItsSettingsOnAVoiceMadeOnFirstUse) {
    AudioSource& source = MakeSource();
    EXPECT_EQ(Device().SourceCount(), 0u);
    source.pitch = 1.5f;
    source.volume = 0.25f;
    source.Play();
    EXPECT_EQ(Device().SourceCount(), 1u);
    // Asserted, because front() on an empty list would be undefined.
    ASSERT_EQ(Device().plays().size(), 1u);
    const NullAudioDevice::PlayRecord& played = Device().plays().front();
    EXPECT_EQ(played.source, source.Voice());
    EXPECT_EQ(played.clip, "beep");
    EXPECT_EQ(played.pitch, 1.5f);
    EXPECT_EQ(played.gain, 0.25f);
}

// The null device follows the game clock: a 0.5 s clip at pitch 2 sounds
// for 0.25 s of game time, and playing again starts it over.
TEST_F(AudioSourceTest, IsPlayingFollowsTheGameClockAndPlayRestarts) {
    AudioSource& source = MakeSource();
    EXPECT_FALSE(source.IsPlaying());
    source.pitch = 2.0f;
    source.Play();
    t.Seconds(0.2);
    EXPECT_TRUE(source.IsPlaying());
    source.Play();
    // The restart at 0.2 s moves the end from 0.25 s to 0.45 s, so the clip still sounds at 0.4 s
    // and is over at 0.5 s.
    t.Seconds(0.2);
    EXPECT_TRUE(source.IsPlaying()) << "the second Play did not start the clip over";
    t.Seconds(0.1);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(Device().SourceCount(), 1u) << "a restart made a second voice";
}

TEST_F(AudioSourceTest, ANewClipIsTakenOnTheNextPlay) {
    AudioSource& source = MakeSource();
    source.Play();
    // The voice already exists with the old clip, so Play has to hand over the new one to it.
    source.clip = Clip("boop", 0.1);
    source.Play();
    ASSERT_EQ(Device().plays().size(), 2u);
    EXPECT_EQ(Device().plays()[1].clip, "boop");
}

TEST_F(AudioSourceTest, TheVoiceGoesWithTheComponentOrItsObject) {
    AudioSource& first = MakeSource("First");
    AudioSource& second = MakeSource("Second");
    first.Play();
    second.Play();
    ASSERT_EQ(Device().SourceCount(), 2u);
    t.GetScene().DestroyComponent(first);
    // A frame runs before the count is read, which leaves room for destruction that waits until
    // the frame's end.
    t.Frames(1);
    EXPECT_EQ(Device().SourceCount(), 1u);
    t.GetScene().Destroy(second.GetSceneObject());
    t.Frames(1);
    EXPECT_EQ(Device().SourceCount(), 0u);
}

TEST_F(AudioSourceTest, AClonedSourceKeepsTheSettingsAndGetsItsOwnVoice) {
    AudioSource& original = MakeSource();
    original.pitch = 0.8f;
    original.Play();
    SceneObject& copyObject = t.GetScene().Instantiate(original.GetSceneObject(), nullptr, false);
    AudioSource& copy = *copyObject.GetComponent<AudioSource>();
    EXPECT_EQ(copy.clip, clip);
    EXPECT_EQ(copy.pitch, 0.8f);
    // An empty id means no voice yet. Had the clone copied the original's id, both components
    // would steer one voice.
    EXPECT_EQ(copy.Voice(), SourceId{});
    copy.Play();
    EXPECT_NE(copy.Voice(), original.Voice());
    EXPECT_EQ(Device().SourceCount(), 2u);
}

// Bad settings get the device's warning and never a crash; the source
// works again once they are fixed.
TEST_F(AudioSourceTest, RefusedSettingsWarnAndPlayNothingWrong) {
    struct Case {
        const char* name;
        bool withClip;
        float pitch;
        float volume;
        bool plays;
    };
    // A missing clip stops the play altogether, while a bad pitch or volume only warns and the
    // clip still plays.
    const Case cases[] = {{"NoClip", false, 1.0f, 1.0f, false},
                          {"ZeroPitch", true, 0.0f, 1.0f, true},
                          {"HugeVolume", true, 1.0f, 1000.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one device and one error stream; clearing both makes index 0 and the
        // warning belong to this case.
        Device().ClearPlays();
        t.err.str("");
        AudioSource& source = MakeSource(c.name);
        if (!c.withClip) {
            source.clip = nullptr;
        }
        source.pitch = c.pitch;
        source.volume = c.volume;
        source.Play();
        EXPECT_NE(t.err.str().find("Audio:"), std::string::npos) << "no warning";
        ASSERT_EQ(Device().plays().size(), c.plays ? 1u : 0u);
        if (c.plays) {
            // The refused value is left out; the default stays in force.
            EXPECT_EQ(Device().plays()[0].pitch, c.pitch > 0.0f ? c.pitch : 1.0f);
            EXPECT_LE(Device().plays()[0].gain, AudioDevice::kMaxGain);
        }
    }
}

TEST_F(AudioSourceTest, ANewEngineDeviceGetsFreshVoices) {
    AudioSource& source = MakeSource();
    source.Play();
    t.engine.SetAudioDevice(std::make_unique<NullAudioDevice>(t.console));
    // The source played on the old device, but that must not count on the new one, which has no
    // voice for it until the next Play.
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_EQ(Device().SourceCount(), 1u);
    ASSERT_EQ(Device().plays().size(), 1u);
    EXPECT_EQ(Device().plays()[0].clip, "beep");
}

}  // namespace
}  // namespace pz
