#include "effects/PostProcessing.h"

#include <stdexcept>

#include "platform/render/PostProcessVolume.h"
#include "platform/runtime/Engine.h"

namespace pz {

void PostProcessing::Init() {
    Entity::Init();
    Vignette().vignetteIntensity = VIGNETTE_MIN;
}

PZ_REFERENCES(PostProcessing, Entity, volume)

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

Process PostProcessing::ShowVignetteProcess() {
    return Fade(VIGNETTE_MAX, true);
}

Process PostProcessing::HideVignetteProcess() {
    return Fade(VIGNETTE_MIN, false);
}

// Each fade counts on its own copy of the intensity, not on what the volume
// holds, so its last moving step may overshoot before the bound is written.
Process PostProcessing::Fade(float bound, bool up) {
    const float speed = up ? VIGNETTE_FADE_SPEED : -VIGNETTE_FADE_SPEED;
    float intensity = Vignette().vignetteIntensity;
    while (up ? intensity < bound : intensity > bound) {
        intensity += speed * GetEngine().DeltaTime();
        Vignette().vignetteIntensity = intensity;
        co_await NextFrame{};
    }
    Vignette().vignetteIntensity = bound;
    co_await NextFrame{};
}

}  // namespace pz
