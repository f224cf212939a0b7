/*
 * Picks the sound backend: the null device for headless runs, otherwise OpenAL, with the null
 * device as the fallback. Callers get a device either way and need no null check.
 */
#include "platform/audio/AudioDeviceFactory.h"

#include "platform/audio/null/NullAudioDevice.h"
#include "platform/audio/openal/OpenAlAudioDevice.h"
#include "platform/base/Console.h"

namespace pz {

std::unique_ptr<AudioDevice> CreateAudioDevice(bool headless, Console& console) {
    return CreateAudioDevice(headless, console, {});
}

std::unique_ptr<AudioDevice> CreateAudioDevice(bool headless, Console& console,
                                               std::string_view deviceName) {
    if (headless) {
        return std::make_unique<NullAudioDevice>(console);
    }
    std::string failure;
    // Open returns null and fills in the failure text when the device or its context cannot be
    // made.
    if (auto device = OpenAlAudioDevice::Open(console, deviceName, failure)) {
        return device;
    }
    console.Warning("Audio: " + failure + "; the game runs without sound");
    return std::make_unique<NullAudioDevice>(console);
}

std::unique_ptr<AudioDevice> MakeNullAudioDevice(Console& console, std::function<double()> clock) {
    return std::make_unique<NullAudioDevice>(console, std::move(clock));
}

}  // namespace pz
