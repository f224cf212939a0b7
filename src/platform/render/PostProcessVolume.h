#pragma once

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"
#include "platform/scene/Component.h"

namespace pz {

// Full-screen effects of the scene; the first active one counts.
class PostProcessVolume : public Component {
    PZ_COMPONENT(PostProcessVolume)

  public:
    float vignetteIntensity = 0.0f;  // 0..1
    glm::vec3 vignetteColor{0.0f};

    void ApplyTo(RenderFrame& frame) const;
};

}  // namespace pz
