#include "effects/PostProcessing.h"

#include <stdexcept>

#include "platform/CloneMap.h"
#include "platform/Engine.h"
#include "platform/PostProcessVolume.h"

namespace pz {

void PostProcessing::Init() {
    Entity::Init();
    Vignette().vignetteIntensity = VIGNETTE_MIN;
}

void PostProcessing::Remap(const CloneMap& map) {
    map(volume);
}

PostProcessVolume& PostProcessing::Vignette() const {
    PostProcessVolume* found = volume.Get();
    if (found == nullptr) {
        throw std::runtime_error("vignette");
    }
    return *found;
}

Process PostProcessing::ShowVignette() {
    co_await ShowVignetteProcess();
}

// Each fade counts on its own copy of the intensity, not on what the volume
// holds, so its last moving step may overshoot before the bound is written.
Process PostProcessing::ShowVignetteProcess() {
    float intensity = Vignette().vignetteIntensity;
    while (intensity < VIGNETTE_MAX) {
        intensity += VIGNETTE_FADE_SPEED * GetEngine().DeltaTime();
        Vignette().vignetteIntensity = intensity;
        co_await NextFrame{};
    }
    Vignette().vignetteIntensity = VIGNETTE_MAX;
    co_await NextFrame{};
}

Process PostProcessing::HideVignetteProcess() {
    float intensity = Vignette().vignetteIntensity;
    while (intensity > VIGNETTE_MIN) {
        intensity -= VIGNETTE_FADE_SPEED * GetEngine().DeltaTime();
        Vignette().vignetteIntensity = intensity;
        co_await NextFrame{};
    }
    Vignette().vignetteIntensity = VIGNETTE_MIN;
    co_await NextFrame{};
}

}  // namespace pz
