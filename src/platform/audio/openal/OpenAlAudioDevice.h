#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace pz {

// Sound through OpenAL: one context of its own, one AL source per SourceId,
// one AL buffer per clip (uploaded on first use and released once neither a
// source nor anyone else holds the clip). Every source is head-relative at
// the listener, so clips play as plain 2D sounds.
//
// OpenAL failures after opening are reported as ERROR lines and leave the
// affected source silent; the game never stops for sound.
class OpenAlAudioDevice final : public AudioDevice {
    struct Token {
        explicit Token() = default;
    };

  public:
    // Opens the named output device (empty: the system default). Returns
    // null and says why in `failure` when there is no device or no context.
    static std::unique_ptr<OpenAlAudioDevice> Open(Console& console, std::string_view deviceName,
                                                   std::string& failure);
    // An offline device (ALC_SOFT_loopback) that mixes only when Render() is
    // called: exact and independent of any sound card, for tools and tests.
    static std::unique_ptr<OpenAlAudioDevice> OpenLoopback(Console& console, int sampleRate,
                                                           std::string& failure);

    struct DeviceDeleter {
        void operator()(ALCdevice* device) const;
    };
    struct ContextDeleter {
        void operator()(ALCcontext* context) const;
    };
    using DevicePtr = std::unique_ptr<ALCdevice, DeviceDeleter>;
    using ContextPtr = std::unique_ptr<ALCcontext, ContextDeleter>;

    OpenAlAudioDevice(Token, Console& console, DevicePtr device, ContextPtr context,
                      LPALCRENDERSAMPLESSOFT render);
    ~OpenAlAudioDevice() override;

    // Loopback devices only: mixes `frames` frames of output and returns
    // them mixed down to mono floats (full scale 1.0).
    std::vector<float> Render(int frames);

    std::string DeviceName() const;
    std::size_t BufferCount() const { return buffers_.size(); }
    std::string_view BackendName() const override { return "OpenAL"; }

  private:
    struct Voice {
        ALuint source = 0;  // 0: no AL source could be had, the voice is mute
        ALuint buffer = 0;
    };
    struct CachedBuffer {
        std::shared_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };

    void DoCreateSource(SourceId id) override;
    void DoDestroySource(SourceId id) override;
    void DoSetClip(SourceId id, const Source& source) override;
    void DoSetPitch(SourceId id, float pitch) override;
    void DoSetGain(SourceId id, float gain) override;
    void DoSetLooping(SourceId id, bool looping) override;
    void DoStop(SourceId id) override;
    void DoPlay(SourceId id, const Source& source) override;
    bool DoIsPlaying(SourceId id) const override;
    void DoSetListenerGain(float gain) override;
    void DoSetPaused(bool paused) override;
    void DoUpdate() override;

    // Several devices may live at once (tests); each call makes ours current.
    void MakeCurrent() const;
    bool CheckAl(std::string_view what) const;
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip);

    DevicePtr device_;
    ContextPtr context_;
    LPALCRENDERSAMPLESSOFT render_ = nullptr;  // set for loopback devices
    bool disconnectReported_ = false;
    std::unordered_map<SourceId, Voice> voices_;
    std::unordered_map<const AudioClip*, CachedBuffer> buffers_;
};

}  // namespace pz
