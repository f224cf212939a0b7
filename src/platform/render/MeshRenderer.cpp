/*
 * Bundles the component's mesh, tint and shadow flag with a world matrix.
 */
#include "platform/render/MeshRenderer.h"

namespace pz {

MeshDraw MeshRenderer::ToDraw(const glm::mat4& world) const {
    return {mesh, world, tint, castsShadow};
}

}  // namespace pz
