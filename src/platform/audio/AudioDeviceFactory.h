#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/audio/AudioDevice.h"

namespace pz {

class Console;

// The one place that knows the sound backends.

// The headless game gets a device that touches no audio library. Otherwise
// OpenAL opens `deviceName` (empty: the system default); when that fails,
// one WARNING line says so and the game plays silently on a null device.
std::unique_ptr<AudioDevice> CreateAudioDevice(bool headless, Console& console);
std::unique_ptr<AudioDevice> CreateAudioDevice(bool headless, Console& console,
                                               std::string_view deviceName);

// A device that plays nothing and records what was played, on `clock`'s
// time (headless runs and tests; the engine's device until one is installed).
std::unique_ptr<AudioDevice> MakeNullAudioDevice(Console& console,
                                                 std::function<double()> clock = {});

}  // namespace pz
