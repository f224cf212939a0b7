#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "platform/audio/AudioClip.h"

namespace pz {

class Console;

// A voice handle. Value 0 is never handed out, so a default-constructed
// SourceId means "no source".
enum class SourceId : std::uint32_t {};

// The group a source's volume belongs to: the effects, or a background bed
// under them with a volume control of its own.
enum class AudioBus : std::uint8_t { Effects, Ambience };

// The sound output, modelled on sound sources: each source holds one clip,
// a pitch and a gain, and plays its clip from the start when asked, once or
// looping until stopped. A source belongs to a bus whose gain scales its
// own: what it sounds with is its gain times its bus's gain.
//
// The public calls check their arguments once for every backend: an unknown
// source, a pitch or gain out of range or an unusable clip writes one
// WARNING line and changes nothing else. IsPlaying() of an unknown source is
// simply false, since polling a finished voice is normal.
class AudioDevice {
  public:
    static constexpr float kMaxPitch = 16.0f;
    static constexpr float kMaxGain = 16.0f;

    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    SourceId CreateSource();
    // Stops the source if it plays and forgets it.
    void DestroySource(SourceId id);
    // Stops the source if it plays. A null clip leaves the source silent; a
    // clip without samples or with a bad sample rate is refused (warning)
    // and also leaves it silent.
    void SetClip(SourceId id, std::shared_ptr<const AudioClip> clip);
    // Playback rate factor, in (0, kMaxPitch]; takes effect at once.
    void SetPitch(SourceId id, float pitch);
    // Linear gain in [0, kMaxGain].
    void SetGain(SourceId id, float gain);
    // Plays the clip from its start, restarting it if it already plays.
    void Play(SourceId id);
    // Stops the source if it plays (nothing if it does not).
    void Stop(SourceId id);
    // A looping source plays its clip again and again, without a gap,
    // until stopped; takes effect at once, also while it plays.
    void SetLooping(SourceId id, bool looping);
    void SetBus(SourceId id, AudioBus bus);
    // The volume of every source of the bus, linear, in [0, kMaxGain];
    // takes effect at once, also on sources that play.
    void SetBusGain(AudioBus bus, float gain);
    float BusGain(AudioBus bus) const;
    bool IsPlaying(SourceId id) const;
    // Master volume, linear, in [0, kMaxGain].
    void SetListenerGain(float gain);
    float ListenerGain() const { return listenerGain_; }
    // Holds every sound where it is, or lets them go on from there: nobody
    // hears a game whose window cannot be seen. A source played while the
    // device is paused starts when it resumes; IsPlaying() stays true for
    // a held sound.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    // Once per frame: lets the backend release what nothing uses any more.
    void Update();

    std::size_t SourceCount() const { return sources_.size(); }
    virtual std::string_view BackendName() const = 0;

  protected:
    struct Source {
        std::shared_ptr<const AudioClip> clip;
        float pitch = 1.0f;
        float gain = 1.0f;  // in DoPlay: the gain it sounds with (bus included)
        bool looping = false;
        AudioBus bus = AudioBus::Effects;
    };

    explicit AudioDevice(Console& console);
    Console& GetConsole() const { return console_; }

  private:
    // Backend hooks, called only with a known source and checked values.
    virtual void DoCreateSource(SourceId id) = 0;
    virtual void DoDestroySource(SourceId id) = 0;
    virtual void DoSetClip(SourceId id, const Source& source) = 0;
    virtual void DoSetPitch(SourceId id, float pitch) = 0;
    // `gain`: the source's times its bus's.
    virtual void DoSetGain(SourceId id, float gain) = 0;
    virtual void DoSetLooping(SourceId id, bool looping) = 0;
    virtual void DoStop(SourceId id) = 0;
    virtual void DoPlay(SourceId id, const Source& source) = 0;
    virtual bool DoIsPlaying(SourceId id) const = 0;
    virtual void DoSetListenerGain(float gain) = 0;
    virtual void DoSetPaused(bool paused) = 0;
    virtual void DoUpdate() = 0;

    Source* Find(SourceId id, std::string_view operation);
    float SoundingGain(const Source& source) const;
    bool CheckRange(float value, float low, bool lowIncluded, float high, std::string_view what,
                    SourceId id);

    Console& console_;
    std::unordered_map<SourceId, Source> sources_;
    std::uint32_t nextId_ = 1;
    float listenerGain_ = 1.0f;
    bool paused_ = false;
    std::array<float, 2> busGains_{1.0f, 1.0f};
};

}  // namespace pz
