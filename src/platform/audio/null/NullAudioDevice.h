#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/audio/AudioDevice.h"

namespace pz {

// The silent device of the headless game and of every machine without a
// sound card. It plays nothing but keeps a log of what would have played,
// and tells from a clock whether a voice would still be sounding.
class NullAudioDevice final : public AudioDevice {
  public:
    struct PlayRecord {
        SourceId source;
        std::string clip;
        float pitch;
        float gain;
        float listenerGain;
    };

    // `clock` returns seconds on any fixed origin; by default the steady
    // clock. Tests pass their own to step time by hand.
    explicit NullAudioDevice(Console& console, std::function<double()> clock = {});

    // The last kPlayLogLength Play() calls that had a clip, oldest first.
    // Older ones are dropped, so that a process playing game after game
    // headless keeps a bounded log however long it runs.
    const std::deque<PlayRecord>& plays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }

    static constexpr std::size_t kPlayLogLength = 256;

    std::string_view BackendName() const override { return "null"; }

  private:
    struct Voice {
        double startTime = 0.0;
        double length = 0.0;  // seconds from startTime until the clip ends
        float pitch = 1.0f;
        bool started = false;
        bool looping = false;
    };

    void DoCreateSource(SourceId id) override;
    void DoDestroySource(SourceId id) override;
    void DoSetClip(SourceId id, const Source& source) override;
    void DoSetPitch(SourceId id, float pitch) override;
    void DoSetGain(SourceId, float) override {}
    void DoSetLooping(SourceId id, bool looping) override;
    void DoStop(SourceId id) override;
    void DoPlay(SourceId id, const Source& source) override;
    bool DoIsPlaying(SourceId id) const override;
    void DoSetListenerGain(float) override {}
    void DoSetPaused(bool paused) override;
    void DoUpdate() override {}
    // The clock as the voices hear it: held while the device is paused.
    double Now() const;

    std::function<double()> clock_;
    std::unordered_map<SourceId, Voice> voices_;
    std::deque<PlayRecord> plays_;
    double pausedAt_ = 0.0;
};

}  // namespace pz
