/*
 * Turns events into sounds. The handler table leads from an event name to a private handler, which
 * picks a source and passes it on to Play, directly or through PlayWithPitch; Play reads the sound
 * setting each time. Ambience has no event: Update compares the setting with what is playing and
 * corrects the difference.
 */
#include "effects/AudioManager.h"

#include "core/GameState.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace pz {

PZ_REFERENCES(AudioManager, Entity, mouseEnter, mouseClick, placeBuilding, mergeBuilding,
              createBuilding, createEnvironment, firework, ambience)

const HandlerTable& AudioManager::Handlers() const {
    // Built on the first call and shared by all instances; this works because an entry holds only
    // a method pointer and gets its entity when it is called.
    static const HandlerTable table = HandlerTable::Of<AudioManager>({
        {"OnEnterButton", &AudioManager::OnEnterButton},
        {"OnClickContinue", &AudioManager::OnClickContinue},
        {"OnClickNewGame", &AudioManager::OnClickNewGame},
        {"OnClickHighscores", &AudioManager::OnClickHighscores},
        {"OnClickSound", &AudioManager::OnClickSound},
        {"OnClickBackToMenu", &AudioManager::OnClickBackToMenu},
        {"OnClickSubmitCity", &AudioManager::OnClickSubmitCity},
        {"OnBuildingPlaced", &AudioManager::OnBuildingPlaced},
        {"OnBuildingCreated", &AudioManager::OnBuildingCreated},
        {"OnBuildingMerged", &AudioManager::OnBuildingMerged},
        {"OnCreateEnvironment", &AudioManager::OnCreateEnvironment},
        {"OnFireworkCreated", &AudioManager::OnFireworkCreated},
    });
    return table;
}

void AudioManager::OnEnterButton() {
    Play(mouseEnter.Get());
}
void AudioManager::OnClickContinue() {
    Play(mouseClick.Get());
}
void AudioManager::OnClickNewGame() {
    Play(mouseClick.Get());
}
void AudioManager::OnClickHighscores() {
    Play(mouseClick.Get());
}
// Play reads the setting at this moment, so whether this click is heard depends on whether the
// switch has already been changed when the handler runs.
void AudioManager::OnClickSound() {
    Play(mouseClick.Get());
}
void AudioManager::OnClickBackToMenu() {
    Play(mouseClick.Get());
}
void AudioManager::OnClickSubmitCity() {
    Play(mouseClick.Get());
}
void AudioManager::OnBuildingPlaced() {
    PlayWithPitch(placeBuilding, 1.2f, 1.7f);
}
void AudioManager::OnBuildingCreated() {
    PlayWithPitch(createBuilding, 0.9f, 1.3f);
}
void AudioManager::OnBuildingMerged() {
    PlayWithPitch(mergeBuilding, 0.9f, 1.1f);
}
void AudioManager::OnCreateEnvironment() {
    Play(createEnvironment.Get());
}

void AudioManager::OnFireworkCreated() {
    Scene& scene = GetEngine().GetScene();
    SceneObject& object = scene.CreateObject(FireworkObjectName, &GetSceneObject());
    AudioSource& bang = object.AddComponent<AudioSource>();
    // Without a firework source the new object keeps its default clip, and it is still destroyed
    // on schedule.
    if (const AudioSource* source = firework.Get()) {
        bang.clip = source->clip;
    }
    bang.pitch = GetEngine().GetRandom().Range(0.8f, 1.5f);
    Play(&bang);
    // Whether or not it played: bangs overlap freely and each is cut off.
    scene.Destroy(object, FIREWORK_SOUND_LIFETIME);
}

void AudioManager::PlayWithPitch(const Ref<AudioSource>& audio, float min, float max) {
    // Drawn before the null check, so a missing source uses up a random number just as a present
    // one does.
    const float pitch = GetEngine().GetRandom().Range(min, max);
    AudioSource* source = audio.Get();
    if (source != nullptr) {
        source->pitch = pitch;
    }
    Play(source);
}

void AudioManager::Update() {
    AudioSource* bed = ambience.Get();
    if (bed == nullptr) {
        return;
    }
    const bool wanted = GameState::IsSoundEnabled();
    // The IsPlaying checks make this act only on a difference: a running bed is not restarted
    // every frame, and one that has stopped is started again while sound is on.
    if (wanted && !bed->IsPlaying()) {
        bed->Play();
    } else if (!wanted && bed->IsPlaying()) {
        bed->Stop();
    }
}

void AudioManager::Play(AudioSource* audio) {
    // An unset source is silently skipped, so handlers can pass on Get() unchecked.
    if (audio != nullptr && GameState::IsSoundEnabled()) {
        audio->Play();
    }
}

}  // namespace pz
