/*
 * Packs a sprite component and its world matrix into a draw item.
 */
#include "platform/render/SpriteRenderer.h"

namespace pz {

WorldSpriteDraw SpriteRenderer::ToDraw(const glm::mat4& world) const {
    // Positional: the order must match the fields of WorldSpriteDraw.
    return {sprite, world, color, depthTest, overWorld};
}

}  // namespace pz
