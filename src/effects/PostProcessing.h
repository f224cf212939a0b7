#pragma once

#include "core/Entity.h"
#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"

namespace pz {

class PostProcessVolume;

// Owns the screen's vignette: rests at VIGNETTE_MIN, with a fade up to
// VIGNETTE_MAX and back down. A missing volume is a configuration error:
// Init() and the fades throw std::runtime_error("vignette").
class PostProcessing : public Entity {
    PZ_ENTITY(PostProcessing)

  public:
    static constexpr float VIGNETTE_MIN = 0.3f;
    static constexpr float VIGNETTE_MAX = 1.0f;
    static constexpr float VIGNETTE_FADE_SPEED = 0.8f;  // intensity per second

    // The profile that holds the vignette, set in the template.
    Ref<PostProcessVolume> volume;

    void Init() override;
    void VisitReferences(ReferenceVisitor& visitor) override;

    // Runs the fade up and ends when it does.
    Process ShowVignette();
    Process HideVignetteProcess();

  private:
    Process ShowVignetteProcess();
    // Steps the intensity up (or down) to `bound`; from past it, straight there.
    Process Fade(float bound, bool up);
    PostProcessVolume& Vignette() const;
};

}  // namespace pz
