/*
 * Plays sources through OpenAL, on a sound device or on a loopback device that renders into memory
 * on request. Each source id maps to a voice with an OpenAL source, and a clip is uploaded once
 * into a buffer that voices share through a cache. OpenAL calls act on the current context, so the
 * hooks make this device's own context current first and afterwards let CheckAl turn a pending
 * error into a console line. A voice whose source is 0 got none from OpenAL, and the hooks pass
 * over it. DoUpdate has to run regularly to free buffers of clips that nobody else holds.
 */
#include "platform/audio/openal/OpenAlAudioDevice.h"

#include <climits>
#include <string>

#include "platform/base/Console.h"

namespace pz {

namespace {

std::string AlErrorName(ALenum error) {
    // The text is null for a code the library does not know, so the number is shown instead.
    const ALchar* text = alGetString(error);
    return text != nullptr ? std::string(text) : "error " + std::to_string(error);
}

std::string Describe(SourceId id) {
    return "sound source " + std::to_string(static_cast<std::uint32_t>(id));
}

}  // namespace

void OpenAlAudioDevice::DeviceDeleter::operator()(ALCdevice* device) const {
    alcCloseDevice(device);
}

void OpenAlAudioDevice::ContextDeleter::operator()(ALCcontext* context) const {
    // A context should not be destroyed while it is current. One that belongs to another device is
    // left in place.
    if (alcGetCurrentContext() == context) {
        alcMakeContextCurrent(nullptr);
    }
    alcDestroyContext(context);
}

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::Open(Console& console,
                                                           std::string_view deviceName,
                                                           std::string& failure) {
    // A string_view need not end in a zero, which the C call requires, hence the copy.
    const std::string name(deviceName);
    DevicePtr device(alcOpenDevice(name.empty() ? nullptr : name.c_str()));
    if (!device) {
        failure = name.empty() ? "no sound device could be opened"
                               : "the sound device '" + name + "' could not be opened";
        return nullptr;
    }
    // On failure the early return also closes the device, through its DevicePtr.
    ContextPtr context(alcCreateContext(device.get(), nullptr));
    if (!context) {
        failure = "the sound device opened but refused an OpenAL context";
        return nullptr;
    }
    // The null render function marks a device that plays aloud; Render() and the disconnect check
    // in DoUpdate go by it.
    return std::make_unique<OpenAlAudioDevice>(Token{}, console, std::move(device),
                                               std::move(context), nullptr);
}

// Goes step by step, each guarding the next: the extension, its entry points, the device, the
// render format, and last the context. A failed step names its reason and the smart pointers
// release what was opened so far.
std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::OpenLoopback(Console& console, int sampleRate,
                                                                   std::string& failure) {
    if (sampleRate <= 0) {
        failure = "loopback sample rate " + std::to_string(sampleRate) + " is not positive";
        return nullptr;
    }
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        failure = "this OpenAL has no loopback rendering (ALC_SOFT_loopback)";
        return nullptr;
    }
    // Extension entry points come as untyped addresses; the casts are the
    // documented way to call them.
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (openLoopback == nullptr || formatSupported == nullptr || render == nullptr) {
        failure = "the loopback entry points of OpenAL are missing";
        return nullptr;
    }
    DevicePtr device(openLoopback(nullptr));
    if (!device) {
        failure = "no loopback device could be opened";
        return nullptr;
    }
    if (formatSupported(device.get(), sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
        failure = "loopback rendering of stereo float at " + std::to_string(sampleRate) +
                  " Hz is not supported";
        return nullptr;
    }
    // Pairs of key and value, ended by a zero. They must match the format asked about above and
    // the two floats per frame that Render() makes room for.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 0};
    ContextPtr context(alcCreateContext(device.get(), attributes));
    if (!context) {
        failure = "the loopback device refused an OpenAL context";
        return nullptr;
    }
    return std::make_unique<OpenAlAudioDevice>(Token{}, console, std::move(device),
                                               std::move(context), render);
}

OpenAlAudioDevice::OpenAlAudioDevice(Token, Console& console, DevicePtr device, ContextPtr context,
                                     LPALCRENDERSAMPLESSOFT render)
    : AudioDevice(console),
      device_(std::move(device)),
      context_(std::move(context)),
      render_(render) {
    MakeCurrent();
    // An error left from before would otherwise be blamed on the first operation that calls
    // CheckAl.
    alGetError();  // start from a clean error state
}

OpenAlAudioDevice::~OpenAlAudioDevice() {
    MakeCurrent();
    // Sources go before buffers, because OpenAL refuses to delete a buffer that is still attached
    // to a source.
    for (const auto& [id, voice] : voices_) {
        if (voice.source != 0) {
            alSourceStop(voice.source);
            alDeleteSources(1, &voice.source);
        }
    }
    for (const auto& [clip, cached] : buffers_) {
        alDeleteBuffers(1, &cached.buffer);
    }
    CheckAl("releasing sources and buffers");
    // context_ goes before device_ (reverse declaration order).
}

std::vector<float> OpenAlAudioDevice::Render(int frames) {
    if (render_ == nullptr) {
        GetConsole().Warning("Audio: Render() needs a loopback device; nothing rendered");
        return {};
    }
    if (frames <= 0) {
        return {};
    }
    MakeCurrent();
    // Holds left and right in turn: 3 frames need 6 floats, and mono[1] is the average of elements
    // 2 and 3.
    std::vector<float> stereo(static_cast<std::size_t>(frames) * 2);
    render_(device_.get(), stereo.data(), frames);
    std::vector<float> mono(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    }
    return mono;
}

std::string OpenAlAudioDevice::DeviceName() const {
    const ALCchar* name = alcGetString(device_.get(), ALC_DEVICE_SPECIFIER);
    return name != nullptr ? std::string(name) : std::string();
}

void OpenAlAudioDevice::DoCreateSource(SourceId id) {
    MakeCurrent();
    Voice voice;
    alGenSources(1, &voice.source);
    // Asked directly and not through CheckAl, since running out of voices gets a message of its
    // own.
    if (alGetError() != AL_NO_ERROR) {
        // Mixers have a fixed number of voices; past it the source is mute.
        GetConsole().Error("Audio: OpenAL has no voice left for " + Describe(id) +
                           "; it stays silent");
        voice.source = 0;
    } else {
        // Places the source at the listener's own position without distance falloff, so only the
        // gains decide how loud it is.
        alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(voice.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(voice.source, AL_ROLLOFF_FACTOR, 0.0f);
        // OpenAL caps gain at 1 unless told otherwise; keep the full range.
        alSourcef(voice.source, AL_MAX_GAIN, kMaxGain);
        CheckAl("setting up " + Describe(id));
    }
    // Stored even when no source was made, so that later hooks find the voice with source 0 and
    // return quietly.
    voices_[id] = voice;
}

void OpenAlAudioDevice::DoDestroySource(SourceId id) {
    const auto it = voices_.find(id);
    if (it == voices_.end()) {
        return;
    }
    if (it->second.source != 0) {
        MakeCurrent();
        // Stopped and deleted before the voice is erased, as the voice holds the only copy of the
        // OpenAL name.
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
        CheckAl("deleting " + Describe(id));
    }
    voices_.erase(it);
}

void OpenAlAudioDevice::DoSetClip(SourceId id, const Source& source) {
    Voice& voice = voices_[id];
    if (voice.source == 0) {
        return;
    }
    MakeCurrent();
    // A buffer can only be swapped on a stopped source.
    alSourceStop(voice.source);
    // Detaches the old buffer first, so a null clip or a failed upload leaves the source empty
    // instead of holding the earlier clip.
    alSourcei(voice.source, AL_BUFFER, 0);
    // BufferFor gives 0 on failure, which DoPlay then treats like having no clip.
    voice.buffer = source.clip ? BufferFor(source.clip) : 0;
    if (voice.buffer != 0) {
        alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(voice.buffer));
    }
    CheckAl("attaching a clip to " + Describe(id));
}

void OpenAlAudioDevice::DoSetPitch(SourceId id, float pitch) {
    const Voice& voice = voices_[id];
    if (voice.source == 0) {
        return;
    }
    MakeCurrent();
    alSourcef(voice.source, AL_PITCH, pitch);
    CheckAl("setting the pitch of " + Describe(id));
}

void OpenAlAudioDevice::DoSetGain(SourceId id, float gain) {
    const Voice& voice = voices_[id];
    if (voice.source == 0) {
        return;
    }
    MakeCurrent();
    // Takes the product of source and bus gain as it comes; the bus is not applied again here.
    alSourcef(voice.source, AL_GAIN, gain);
    CheckAl("setting the gain of " + Describe(id));
}

void OpenAlAudioDevice::DoPlay(SourceId id, const Source&) {
    const Voice& voice = voices_[id];
    if (voice.source == 0 || voice.buffer == 0) {
        return;  // already reported when the voice or its upload failed
    }
    MakeCurrent();
    // On a playing source this restarts the clip from its beginning.
    alSourcePlay(voice.source);
    // Starting and then pausing puts the source into the paused state, which is the one
    // DoSetPaused looks for when the device resumes.
    if (Paused()) {
        alSourcePause(voice.source);  // held at its start until the device resumes
    }
    CheckAl("playing " + Describe(id));
}

void OpenAlAudioDevice::DoSetLooping(SourceId id, bool looping) {
    const Voice& voice = voices_[id];
    if (voice.source == 0) {
        return;  // already reported when the voice failed
    }
    MakeCurrent();
    // The flag lives on the OpenAL source, so it also acts on a clip that is already playing.
    alSourcei(voice.source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    CheckAl("setting the looping of " + Describe(id));
}

void OpenAlAudioDevice::DoStop(SourceId id) {
    const Voice& voice = voices_[id];
    if (voice.source == 0) {
        return;
    }
    MakeCurrent();
    alSourceStop(voice.source);
    CheckAl("stopping " + Describe(id));
}

bool OpenAlAudioDevice::DoIsPlaying(SourceId id) const {
    const auto it = voices_.find(id);
    if (it == voices_.end() || it->second.source == 0) {
        return false;
    }
    MakeCurrent();
    // Starts as stopped, so a query that fails without writing a value reads as not playing.
    ALint state = AL_STOPPED;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    CheckAl("querying " + Describe(id));
    // A paused source counts as playing because it goes on when the device resumes.
    return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenAlAudioDevice::DoSetPaused(bool paused) {
    MakeCurrent();
    // Only this device pauses its sources, so every paused one is resumed.
    const ALint from = paused ? AL_PLAYING : AL_PAUSED;
    for (const auto& [id, voice] : voices_) {
        if (voice.source == 0) {
            continue;
        }
        ALint state = AL_STOPPED;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        // Only sources in the expected state are switched. A clip that ended before the pause is
        // stopped, not paused, so resuming does not start it again from the beginning.
        if (state != from) {
            continue;
        }
        if (paused) {
            alSourcePause(voice.source);
        } else {
            alSourcePlay(voice.source);
        }
    }
    CheckAl(paused ? "pausing the sound" : "resuming the sound");
}

void OpenAlAudioDevice::DoSetListenerGain(float gain) {
    MakeCurrent();
    alListenerf(AL_GAIN, gain);
    CheckAl("setting the listener gain");
}

void OpenAlAudioDevice::DoUpdate() {
    MakeCurrent();
    // A clip held only by this cache has no source and no owner left.
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        // A count of 1 is the cache's own reference. A source using the clip holds another one in
        // the AudioDevice table, so a buffer deleted here is no longer attached.
        if (it->second.clip.use_count() == 1) {
            alDeleteBuffers(1, &it->second.buffer);
            // Reads the clip's name before the erase below, which may destroy the clip.
            CheckAl("releasing the buffer of clip '" + it->second.clip->name + "'");
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
    // The flag is tested first, so after one report the device is not asked again. A loopback
    // device has no hardware to lose and is skipped.
    if (!disconnectReported_ && render_ == nullptr &&
        alcIsExtensionPresent(device_.get(), "ALC_EXT_disconnect") == ALC_TRUE) {
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(device_.get(), ALC_CONNECTED, 1, &connected);
        if (connected == ALC_FALSE) {
            GetConsole().Warning(
                "Audio: the sound device was disconnected; the game goes on silently");
            disconnectReported_ = true;
        }
    }
}

void OpenAlAudioDevice::MakeCurrent() const {
    // Another device in the same process may have made its own context current since the last
    // call; without the switch the calls below would reach that one.
    if (alcGetCurrentContext() != context_.get()) {
        alcMakeContextCurrent(context_.get());
    }
}

bool OpenAlAudioDevice::CheckAl(std::string_view what) const {
    // Reading the error also clears it. An error from an earlier call that nobody checked would
    // therefore show up here under the wrong description.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        return true;
    }
    GetConsole().Error("Audio: OpenAL reported " + AlErrorName(error) + " while " +
                       std::string(what));
    return false;
}

// Returns the shared buffer of a clip, uploading it on first use, or 0 after reporting a failure.
// Failures are not cached, so setting the clip again tries once more. The context must already be
// current.
ALuint OpenAlAudioDevice::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    if (const auto it = buffers_.find(clip.get()); it != buffers_.end()) {
        return it->second.buffer;
    }
    const std::size_t bytes = clip->samples.size() * sizeof(std::int16_t);
    // The upload takes its size as an int, which limits a clip to 1073741823 samples, more than
    // six hours at 44100 Hz.
    if (bytes > static_cast<std::size_t>(INT_MAX)) {
        GetConsole().Error("Audio: clip '" + clip->name + "' is too long for one OpenAL buffer");
        return 0;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (!CheckAl("creating a buffer for clip '" + clip->name + "'")) {
        return 0;
    }
    alBufferData(buffer, AL_FORMAT_MONO16, clip->samples.data(), static_cast<ALsizei>(bytes),
                 clip->sampleRate);
    if (!CheckAl("uploading clip '" + clip->name + "'")) {
        // Frees the buffer that got no data, so that a failed upload does not leak it.
        alDeleteBuffers(1, &buffer);
        // Drops an error the deletion may have raised, so the next CheckAl does not report it.
        alGetError();
        return 0;
    }
    // The key is the clip's address. The entry also holds the clip itself, so the address cannot
    // pass to a new clip while the entry exists.
    buffers_.emplace(clip.get(), CachedBuffer{clip, buffer});
    return buffer;
}

}  // namespace pz
