/*
 * Stands between the callers and a sound backend. Calls on a source look up its id, check numbers
 * against their range, store the new value and then pass it to the matching Do hook, so a backend
 * sees known ids and checked values. Find and CheckRange write the warning for a refused call,
 * which then returns early. The stored settings let the sounding gain be worked out anew when a
 * source's gain, its bus or the bus's gain changes.
 */
#include "platform/audio/AudioDevice.h"

#include <cstdio>
#include <string>

#include "platform/base/Console.h"

namespace pz {

namespace {

std::string Describe(SourceId id) {
    return "sound source " + std::to_string(static_cast<std::uint32_t>(id));
}

// Uses %g because std::to_string would print 0.5 as 0.500000.
std::string FormatFloat(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

AudioDevice::AudioDevice(Console& console) : console_(console) {}

AudioDevice::~AudioDevice() = default;

SourceId AudioDevice::CreateSource() {
    const SourceId id{nextId_++};
    if (nextId_ == 0) {
        nextId_ = 1;  // 0 stays the "no source" value even after wrapping
    }
    sources_.emplace(id, Source{});
    DoCreateSource(id);
    return id;
}

void AudioDevice::DestroySource(SourceId id) {
    if (Find(id, "DestroySource") == nullptr) {
        return;
    }
    // The backend lets go of its voice first, while the table entry still holds the clip.
    DoDestroySource(id);
    sources_.erase(id);
}

void AudioDevice::SetClip(SourceId id, std::shared_ptr<const AudioClip> clip) {
    Source* source = Find(id, "SetClip");
    if (source == nullptr) {
        return;
    }
    if (clip != nullptr && (clip->samples.empty() || clip->sampleRate <= 0)) {
        console_.Warning("Audio: clip '" + clip->name + "' for " + Describe(id) + " is unusable (" +
                         std::to_string(clip->samples.size()) + " samples at " +
                         std::to_string(clip->sampleRate) + " Hz); the source stays silent");
        // Goes on with a null clip instead of returning, so the backend also drops the clip it had
        // before.
        clip = nullptr;
    }
    source->clip = std::move(clip);
    DoSetClip(id, *source);
}

void AudioDevice::SetPitch(SourceId id, float pitch) {
    Source* source = Find(id, "SetPitch");
    // Find comes first, so an unknown source gets one warning and not a second one about the
    // range. Zero is excluded because the null device divides by the pitch.
    if (source == nullptr || !CheckRange(pitch, 0.0f, false, kMaxPitch, "pitch", id)) {
        return;
    }
    source->pitch = pitch;
    DoSetPitch(id, pitch);
}

void AudioDevice::SetGain(SourceId id, float gain) {
    Source* source = Find(id, "SetGain");
    if (source == nullptr || !CheckRange(gain, 0.0f, true, kMaxGain, "gain", id)) {
        return;
    }
    source->gain = gain;
    // The source keeps its own gain and only the product goes out: 0.5 on a bus at 0.4 sounds at
    // 0.2.
    DoSetGain(id, SoundingGain(*source));
}

float AudioDevice::SoundingGain(const Source& source) const {
    return source.gain * BusGain(source.bus);
}

float AudioDevice::BusGain(AudioBus bus) const {
    // The enum value is the index, so a new bus needs a larger busGains_ array.
    return busGains_[static_cast<std::size_t>(bus)];
}

void AudioDevice::SetBus(SourceId id, AudioBus bus) {
    Source* source = Find(id, "SetBus");
    if (source == nullptr) {
        return;
    }
    source->bus = bus;
    DoSetGain(id, SoundingGain(*source));
}

void AudioDevice::SetBusGain(AudioBus bus, float gain) {
    // The empty id makes the warning leave out the source, as a bus gain belongs to none.
    if (!CheckRange(gain, 0.0f, true, kMaxGain, "bus gain", SourceId{})) {
        return;
    }
    busGains_[static_cast<std::size_t>(bus)] = gain;
    for (const auto& [id, source] : sources_) {
        if (source.bus == bus) {
            DoSetGain(id, SoundingGain(source));
        }
    }
}

void AudioDevice::SetLooping(SourceId id, bool looping) {
    Source* source = Find(id, "SetLooping");
    if (source == nullptr) {
        return;
    }
    source->looping = looping;
    DoSetLooping(id, looping);
}

void AudioDevice::Stop(SourceId id) {
    if (Find(id, "Stop") != nullptr) {
        DoStop(id);
    }
}

void AudioDevice::Play(SourceId id) {
    Source* source = Find(id, "Play");
    if (source == nullptr) {
        return;
    }
    if (source->clip == nullptr) {
        console_.Warning("Audio: " + Describe(id) + " has no clip to play");
        return;
    }
    // Works on a copy, so that the bus gain does not end up in the stored gain. Otherwise a gain
    // of 1 on a bus at 0.5 would play at 0.5 the first time and at 0.25 the next.
    Source sounding = *source;
    sounding.gain = SoundingGain(*source);
    DoPlay(id, sounding);
}

bool AudioDevice::IsPlaying(SourceId id) const {
    // Looks in the table directly because Find would write a warning.
    return sources_.contains(id) && DoIsPlaying(id);
}

void AudioDevice::SetListenerGain(float gain) {
    if (!CheckRange(gain, 0.0f, true, kMaxGain, "listener gain", SourceId{})) {
        return;
    }
    listenerGain_ = gain;
    DoSetListenerGain(gain);
}

void AudioDevice::SetPaused(bool paused) {
    // Hooks rely on real changes only: a repeated pause would make the null device move its pause
    // time, and a repeated resume would shift its voices twice.
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    DoSetPaused(paused);
}

void AudioDevice::Update() {
    DoUpdate();
}

AudioDevice::Source* AudioDevice::Find(SourceId id, std::string_view operation) {
    const auto it = sources_.find(id);
    if (it == sources_.end()) {
        console_.Warning("Audio: " + std::string(operation) + " on unknown " + Describe(id) +
                         " (never created or already destroyed)");
        return nullptr;
    }
    // The pointer stays valid while other sources are added, since an unordered_map does not move
    // its elements; it ends with the erase of this source.
    return &it->second;
}

bool AudioDevice::CheckRange(float value, float low, bool lowIncluded, float high,
                             std::string_view what, SourceId id) {
    const bool aboveLow = lowIncluded ? value >= low : value > low;
    // Written so that NaN fails both comparisons.
    if (aboveLow && value <= high) {
        return true;
    }
    // A pitch of 0 on source 3 reads: "Audio: pitch 0 for sound source 3 is outside (0, 16];
    // ignored".
    std::string message = "Audio: " + std::string(what) + " " + FormatFloat(value);
    if (id != SourceId{}) {
        message += " for " + Describe(id);
    }
    message += " is outside " + std::string(lowIncluded ? "[" : "(") + FormatFloat(low) + ", " +
               FormatFloat(high) + "]; ignored";
    console_.Warning(message);
    return false;
}

}  // namespace pz
