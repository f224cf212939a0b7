#pragma once

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"
#include "platform/scene/Component.h"

namespace pz {

// Distance fog of the scene; the first active one counts. Switched by the
// component's enabled flag.
class Fog : public Component {
    PZ_COMPONENT(Fog)

  public:
    glm::vec3 color{0.75f, 0.85f, 0.95f};
    float start = 10.0f;  // distance from the camera where fog begins
    float end = 30.0f;    // and where it is complete

    // Switches the frame's fog on with these values (kept in order).
    void ApplyTo(RenderFrame& frame) const;
};

}  // namespace pz
