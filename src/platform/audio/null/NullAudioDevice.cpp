/*
 * Simulates playback without making a sound. A voice keeps a start time and a length in seconds,
 * and comparing them with the clock tells whether it would still be heard. Pausing freezes the
 * time the voices see, and resuming moves their start times forward by the length of the pause.
 */
#include "platform/audio/null/NullAudioDevice.h"

#include <chrono>

namespace pz {

namespace {

double SteadySeconds() {
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

NullAudioDevice::NullAudioDevice(Console& console, std::function<double()> clock)
    : AudioDevice(console), clock_(clock ? std::move(clock) : SteadySeconds) {}

void NullAudioDevice::DoCreateSource(SourceId id) {
    voices_.emplace(id, Voice{});
}

void NullAudioDevice::DoDestroySource(SourceId id) {
    voices_.erase(id);
}

void NullAudioDevice::DoSetClip(SourceId id, const Source&) {
    voices_[id].started = false;
}

void NullAudioDevice::DoSetPitch(SourceId id, float pitch) {
    // A pitch change mid-play stretches what is left, as a real voice would.
    Voice& voice = voices_[id];
    // Nothing to stretch here, as DoPlay takes the pitch from the source.
    if (!voice.started) {
        return;
    }
    const double now = Now();
    const double remaining = voice.startTime + voice.length - now;
    if (remaining <= 0.0) {
        return;
    }
    // Time already played stays, and the rest is rescaled: a 10 second voice at pitch 1, set to 2
    // after 4 seconds, has 6 left, which become 3, so the length is now 7.
    voice.length = (now - voice.startTime) + remaining * voice.pitch / pitch;
    voice.pitch = pitch;
}

void NullAudioDevice::DoPlay(SourceId id, const Source& source) {
    Voice& voice = voices_[id];
    voice.started = true;
    voice.startTime = Now();
    // The clip is not null, because Play refuses a source without one. A 2 second clip at pitch
    // 0.5 lasts 4 seconds.
    voice.length = source.clip->DurationSeconds() / source.pitch;
    voice.pitch = source.pitch;
    if (plays_.size() == kPlayLogLength) {
        plays_.pop_front();
    }
    plays_.push_back({id, source.clip->name, source.pitch, source.gain, ListenerGain()});
}

void NullAudioDevice::DoSetLooping(SourceId id, bool looping) {
    voices_[id].looping = looping;
}

void NullAudioDevice::DoStop(SourceId id) {
    voices_[id].started = false;
}

bool NullAudioDevice::DoIsPlaying(SourceId id) const {
    const auto it = voices_.find(id);
    if (it == voices_.end() || !it->second.started) {
        return false;
    }
    return it->second.looping || Now() - it->second.startTime < it->second.length;
}

double NullAudioDevice::Now() const {
    return Paused() ? pausedAt_ : clock_();
}

void NullAudioDevice::DoSetPaused(bool paused) {
    if (paused) {
        // Reads the clock directly: the paused flag is already set, so Now() would return the old
        // pause time.
        pausedAt_ = clock_();
        return;
    }
    // Every voice goes on from where it was held.
    const double held = clock_() - pausedAt_;
    for (auto& [id, voice] : voices_) {
        // Started at 10, paused at 12 and resumed at 20, a voice moves to 18 and has still played
        // 2 seconds. One started during the pause begins at the moment of resuming.
        voice.startTime += held;
    }
}

}  // namespace pz
