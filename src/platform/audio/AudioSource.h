#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/scene/Component.h"

namespace pz {

// A sound source on a scene object: one clip with its pitch and volume,
// played through the engine's audio device. The device voice is made on the
// first Play() and freed with the component; a copy (the instance of a
// template) keeps the settings and gets a voice of its own.
class AudioSource : public Component {
    PZ_COMPONENT(AudioSource)

  public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    std::shared_ptr<const AudioClip> clip;
    float pitch = 1.0f;   // playback rate factor, (0, AudioDevice::kMaxPitch]
    float volume = 1.0f;  // linear gain, [0, AudioDevice::kMaxGain]
    bool loop = false;    // plays until Stop()
    AudioBus bus = AudioBus::Effects;

    // Plays the clip from its start with the current pitch and volume,
    // restarting it if it already plays. Values the device refuses (no clip,
    // a pitch out of range) get its warning and do not play or apply.
    void Play();
    bool IsPlaying() const;
    // Stops the clip if it plays.
    void Stop();
    // The device voice; no source before the first Play().
    SourceId Voice() const { return voice_; }

  private:
    AudioDevice& EnsureVoice();

    AudioDevice* device_ = nullptr;  // the engine's device that made voice_
    SourceId voice_{};
    std::shared_ptr<const AudioClip> appliedClip_;  // what the voice holds
};

}  // namespace pz
