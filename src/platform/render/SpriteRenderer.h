#pragma once

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"
#include "platform/scene/Component.h"

namespace pz {

// A flat sprite in the world: the unit quad in the object's local x-z
// plane, scaled by its transform (see WorldSpriteDraw).
class SpriteRenderer : public Component {
    PZ_COMPONENT(SpriteRenderer)

  public:
    Sprite sprite;
    glm::vec4 color{1.0f};
    bool depthTest = true;
    bool overWorld = false;  // see WorldSpriteDraw

    glm::vec4 GetColor() const { return color; }
    void SetColor(const glm::vec4& value) { color = value; }

    WorldSpriteDraw ToDraw(const glm::mat4& world) const;
};

}  // namespace pz
