#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"
#include "platform/scene/Component.h"

namespace pz {

// Draws a lit mesh with its object's world matrix.
class MeshRenderer : public Component {
    PZ_COMPONENT(MeshRenderer)

  public:
    std::shared_ptr<const MeshData> mesh;
    glm::vec4 tint{1.0f};  // alpha below 1 blends
    bool castsShadow = true;

    MeshDraw ToDraw(const glm::mat4& world) const;
};

}  // namespace pz
