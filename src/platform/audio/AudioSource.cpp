#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioDevice.h"
#include "platform/scene/SceneContext.h"

namespace pz {

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      pitch(other.pitch),
      volume(other.volume),
      loop(other.loop),
      bus(other.bus) {}

AudioSource::~AudioSource() {
    // A voice exists only after Play(), which needs an owner; the engine's
    // device outlives the scene, so it is still there to ask.
    if (voice_ != SourceId{} && device_ == &Context().Get<AudioDevice>()) {
        device_->DestroySource(voice_);
    }
}

AudioDevice& AudioSource::EnsureVoice() {
    AudioDevice& device = Context().Get<AudioDevice>();
    if (device_ != &device || voice_ == SourceId{}) {
        // First use, or the engine has a new device: the old voice went with
        // the old device.
        device_ = &device;
        voice_ = device.CreateSource();
        appliedClip_.reset();
    }
    return device;
}

void AudioSource::Play() {
    AudioDevice& device = EnsureVoice();
    if (clip != appliedClip_) {
        device.SetClip(voice_, clip);
        appliedClip_ = clip;
    }
    device.SetPitch(voice_, pitch);
    device.SetBus(voice_, bus);
    device.SetGain(voice_, volume);
    device.SetLooping(voice_, loop);
    device.Play(voice_);
}

void AudioSource::Stop() {
    if (voice_ == SourceId{}) {
        return;
    }
    AudioDevice& device = Context().Get<AudioDevice>();
    if (device_ == &device) {
        device.Stop(voice_);
    }
}

bool AudioSource::IsPlaying() const {
    if (voice_ == SourceId{}) {
        return false;
    }
    AudioDevice& device = Context().Get<AudioDevice>();
    return device_ == &device && device.IsPlaying(voice_);
}

}  // namespace pz
