/*
 * Checks that AudioManager turns game events into sounds, by raising events, letting frames pass
 * and reading the plays the audio device recorded. One-shot effects play from sources the manager
 * holds, the ambience loops and follows the sound setting, and each firework bang gets a temporary
 * object. The setting lives in GameState and is consulted when an effect is due, while the
 * ambience reacts in the next frame. Every test starts with the ambience running and an empty
 * record of plays.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effects/AudioManager.h"
#include "effects/EffectsFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/SceneObject.h"

namespace pz {
namespace {

class AudioManagerTest : public test::EffectsFixture {
  protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        manager = &Create<AudioManager>();
        // The ambience starts in the first frame and loops from then on;
        // the effects' plays are counted after it.
        t.Frames(1);
        Audio().ClearPlays();
    }

    // Looks only at the manager's direct children. The pointers are plain ones, so a test that
    // lets time pass has to hold a Ref to notice that an object is gone.
    std::vector<SceneObject*> TemporaryObjects() const {
        std::vector<SceneObject*> found;
        for (const auto& child : manager->GetSceneObject().Children()) {
            if (child->Name() == AudioManager::FireworkObjectName) {
                found.push_back(child.get());
            }
        }
        return found;
    }

    AudioManager* manager = nullptr;
};

TEST_F(AudioManagerTest, TemplateGivesEachSourceTheBanksClipOfItsName) {
    const std::vector<std::pair<std::string, const Ref<AudioSource>*>> sources{
        {"mouseEnter", &manager->mouseEnter},
        {"mouseClick", &manager->mouseClick},
        {"placeBuilding", &manager->placeBuilding},
        {"mergeBuilding", &manager->mergeBuilding},
        {"createBuilding", &manager->createBuilding},
        {"createEnvironment", &manager->createEnvironment},
        {"firework", &manager->firework},
        {"ambience", &manager->ambience}};
    for (const auto& [name, source] : sources) {
        ASSERT_NE(source->Get(), nullptr) << name;
        // Each source sits on an object directly below the manager.
        EXPECT_EQ((*source)->GetSceneObject().Parent(), &manager->GetSceneObject()) << name;
        ASSERT_NE((*source)->clip, nullptr) << name;
        EXPECT_EQ((*source)->clip->name, name);
    }
}

// The ambience loops on its own bus under the effects while the sound is on,
// and follows the switch both ways.
TEST_F(AudioManagerTest, TheAmbienceLoopsOnItsBusAndFollowsTheSoundSwitch) {
    AudioSource& bed = *manager->ambience.Get();
    EXPECT_TRUE(bed.loop);
    EXPECT_EQ(bed.bus, AudioBus::Ambience);
    EXPECT_TRUE(bed.IsPlaying());
    t.Seconds(30.0);
    EXPECT_TRUE(bed.IsPlaying()) << "still playing long after one pass of its clip";
    // The set-up cleared the record after the first start, so any entry here would be a second
    // start.
    EXPECT_TRUE(Audio().plays().empty()) << "a loop is not restarted";

    GameState::SetIsSoundEnabled(0);
    t.Frames(1);
    EXPECT_FALSE(bed.IsPlaying());
    // Changed while the ambience is silent, so that the restart has to pick it up: the recorded
    // gain is the bus gain times the ambience's own volume.
    Audio().SetBusGain(AudioBus::Ambience, 0.5f);
    GameState::SetIsSoundEnabled(1);
    t.Frames(1);
    EXPECT_TRUE(bed.IsPlaying());
    ASSERT_EQ(Audio().plays().size(), 1u);
    EXPECT_EQ(Audio().plays().back().clip, "ambience");
    EXPECT_FLOAT_EQ(Audio().plays().back().gain, 0.5f * AudioManager::AMBIENCE_VOLUME);
}

struct SoundCase {
    const char* event;
    const char* clip;
    float pitchMin;  // equal bounds: the pitch stays as it was
    float pitchMax;
};

// Test names and failure messages show the case, not the struct's bytes.
void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.event << " -> " << c.clip;
}

class EventSoundTest : public AudioManagerTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(EventSoundTest, PlaysItsClipAtAPitchInItsRange) {
    const SoundCase& c = GetParam();
    // Several rounds, because a pitch within a range is chosen anew for each play. With equal
    // bounds the two comparisons allow exactly that one value.
    for (int round = 0; round < 5; ++round) {
        Event(c.event).Raise();
        ASSERT_EQ(Audio().plays().size(), static_cast<std::size_t>(round) + 1);
        const NullAudioDevice::PlayRecord& played = Audio().plays().back();
        EXPECT_EQ(played.clip, c.clip);
        EXPECT_GE(played.pitch, c.pitchMin);
        EXPECT_LE(played.pitch, c.pitchMax);
    }
}

TEST_P(EventSoundTest, WithSoundOffPlaysNothingButStillSetsThePitch) {
    const SoundCase& c = GetParam();
    GameState::SetIsSoundEnabled(0);
    Event(c.event).Raise();
    EXPECT_TRUE(Audio().plays().empty());
    if (c.pitchMin != c.pitchMax) {
        // The firework has a pitch range too but is not among these sources, so its row checks
        // only the silence.
        for (const Ref<AudioSource>* source :
             {&manager->placeBuilding, &manager->createBuilding, &manager->mergeBuilding}) {
            if ((*source)->clip->name == c.clip) {
                EXPECT_GE((*source)->pitch, c.pitchMin);
                EXPECT_LE((*source)->pitch, c.pitchMax);
                // 1.0 lies within the ranges of createBuilding and mergeBuilding, so the bounds
                // alone wouldn't show that the pitch was changed at all.
                EXPECT_NE((*source)->pitch, 1.0f);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Events, EventSoundTest,
    ::testing::Values(SoundCase{"OnEnterButton", "mouseEnter", 1.0f, 1.0f},
                      SoundCase{"OnClickContinue", "mouseClick", 1.0f, 1.0f},
                      SoundCase{"OnClickNewGame", "mouseClick", 1.0f, 1.0f},
                      SoundCase{"OnClickHighscores", "mouseClick", 1.0f, 1.0f},
                      SoundCase{"OnClickSound", "mouseClick", 1.0f, 1.0f},
                      SoundCase{"OnClickBackToMenu", "mouseClick", 1.0f, 1.0f},
                      SoundCase{"OnClickSubmitCity", "mouseClick", 1.0f, 1.0f},
                      SoundCase{"OnBuildingPlaced", "placeBuilding", 1.2f, 1.7f},
                      SoundCase{"OnBuildingCreated", "createBuilding", 0.9f, 1.3f},
                      SoundCase{"OnBuildingMerged", "mergeBuilding", 0.9f, 1.1f},
                      SoundCase{"OnCreateEnvironment", "createEnvironment", 1.0f, 1.0f},
                      SoundCase{"OnFireworkCreated", "firework", 0.8f, 1.5f}),
    [](const auto& info) { return std::string(info.param.event); });

TEST_F(AudioManagerTest, TwoQuickLandingsRestartTheSoundAtANewPitch) {
    Event("OnBuildingPlaced").Raise();
    t.Frames(2);
    Event("OnBuildingPlaced").Raise();
    const auto& plays = Audio().plays();
    ASSERT_EQ(plays.size(), 2u);
    // Both landings use the same source, so the second cuts off the first instead of sounding over
    // it.
    EXPECT_EQ(plays[0].source, plays[1].source);
    EXPECT_NE(plays[0].pitch, plays[1].pitch);
    EXPECT_TRUE(manager->placeBuilding->IsPlaying());
}

TEST_F(AudioManagerTest, TheSettingNeitherStopsNorStartsWhatIsAlreadyThere) {
    Event("OnClickNewGame").Raise();
    GameState::SetIsSoundEnabled(0);
    t.Frames(1);
    EXPECT_TRUE(manager->mouseClick->IsPlaying()) << "switching off silenced a playing sound";
    // Long enough for the click to end by itself, so that switching on again could only make it
    // play by starting it anew.
    t.Seconds(3.0);
    ASSERT_FALSE(manager->mouseClick->IsPlaying());
    GameState::SetIsSoundEnabled(1);
    t.Frames(1);
    EXPECT_FALSE(manager->mouseClick->IsPlaying());
    // The effects; the ambience follows the switch on purpose.
    const auto& plays = Audio().plays();
    // Switching the sound on restarts the ambience and records a play, which is left out here. The
    // one that remains is the original click.
    EXPECT_EQ(std::count_if(plays.begin(), plays.end(),
                            [](const auto& play) { return play.clip != "ambience"; }),
              1);
}

// Every bang gets an object of its own, whatever the setting, and each goes
// 2 s later with its voice.
TEST_F(AudioManagerTest, EachBangLivesTwoSecondsOnItsOwnObject) {
    for (const int sound : {1, 0}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        GameState::SetIsSoundEnabled(sound);
        Audio().ClearPlays();
        // Counted before the first bang, so it covers the manager's own sources and must be
        // reached again at the end.
        const std::size_t voices = Audio().SourceCount();
        Event("OnFireworkCreated").Raise();
        t.Seconds(0.5);
        Event("OnFireworkCreated").Raise();
        std::vector<SceneObject*> bangs = TemporaryObjects();
        ASSERT_EQ(bangs.size(), 2u);
        for (const SceneObject* bang : bangs) {
            const AudioSource* source = bang->GetComponent<AudioSource>();
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(source->clip, manager->firework->clip);
            EXPECT_EQ(source->volume, 1.0f);
        }
        // With the sound off the objects still appear and live as long, but nothing is played.
        EXPECT_EQ(Audio().plays().size(), sound ? 2u : 0u);
        // A Ref turns null once its object is destroyed, which the plain pointers in bangs can't
        // show.
        Ref<SceneObject> first = bangs[0];
        Ref<SceneObject> second = bangs[1];
        // The second bang came 0.5 s after the first. Here the first is 1.95 s old and still
        // there; 0.1 s later it is 2.05 s old and gone, with the second at 1.55 s. The last 0.5 s
        // takes the second to 2.05 s as well.
        t.Seconds(1.45);
        EXPECT_NE(first.Get(), nullptr);
        t.Seconds(0.1);
        EXPECT_EQ(first.Get(), nullptr);
        EXPECT_NE(second.Get(), nullptr);
        t.Seconds(0.5);
        EXPECT_TRUE(TemporaryObjects().empty());
        EXPECT_EQ(Audio().SourceCount(), voices) << "a bang's voice outlived its object";
        EXPECT_FALSE(manager->firework->IsPlaying()) << "the clip's own source played";
    }
}

}  // namespace
}  // namespace pz
