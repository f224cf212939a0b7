#pragma once

#include "core/Entity.h"
#include "platform/scene/Ref.h"

namespace pz {

class AudioSource;

// Plays the game's sound effects in answer to events, under the player's
// sound setting. Board sounds get a random pitch each time; every firework
// bang plays on a short-lived object of its own, so bangs overlap. The
// island's ambience loops under everything while the sound is on, on the
// engine's ambience bus (AudioDevice::SetBusGain(AudioBus::Ambience, gain)).
class AudioManager : public Entity {
    PZ_ENTITY(AudioManager)

  public:
    // Name of each temporary firework sound object.
    static constexpr const char* FireworkObjectName = "tmpFirework";
    // How long such an object lives; the bang is cut off then.
    static constexpr double FIREWORK_SOUND_LIFETIME = 2.0;
    // The ambience's own level under the effects.
    static constexpr float AMBIENCE_VOLUME = 0.5f;

    // Set in the template.
    Ref<AudioSource> mouseEnter;
    Ref<AudioSource> mouseClick;
    Ref<AudioSource> placeBuilding;
    Ref<AudioSource> mergeBuilding;
    Ref<AudioSource> createBuilding;
    Ref<AudioSource> createEnvironment;
    Ref<AudioSource> firework;  // supplies the bang's clip; never played itself
    Ref<AudioSource> ambience;  // looping, on the ambience bus

    void VisitReferences(ReferenceVisitor& visitor) override;

  protected:
    const HandlerTable& Handlers() const override;
    // Follows the sound switch with the ambience.
    void Update() override;

  private:
    void OnEnterButton();
    void OnClickContinue();
    void OnClickNewGame();
    void OnClickHighscores();
    void OnClickSound();
    void OnClickBackToMenu();
    void OnClickSubmitCity();
    void OnBuildingPlaced();
    void OnBuildingCreated();
    void OnBuildingMerged();
    void OnCreateEnvironment();
    void OnFireworkCreated();

    // Draws a pitch in [min, max] and sets it (even with sound off), then plays.
    void PlayWithPitch(const Ref<AudioSource>& audio, float min, float max);
    // Plays only while the sound setting is on; read on every call.
    static void Play(AudioSource* audio);
};

}  // namespace pz
