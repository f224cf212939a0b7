/*
 * Sets up GL state that several passes share: the standard blending, the depth texture of a world
 * target and the fog uniforms.
 */
#include "platform/render/gl/GlState.h"

#include <epoxy/gl.h>

namespace pz {

void SetStandardBlending() {
    glEnable(GL_BLEND);
    // Destination alpha accumulates coverage instead of being overwritten.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

GlTexture MakeSceneDepthTexture(glm::ivec2 size) {
    GlTexture texture = GlTexture::Make();
    glActiveTexture(GL_TEXTURE0 + texture_unit::kSceneDepth);
    glBindTexture(GL_TEXTURE_2D, texture.Id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, size.x, size.y, 0, GL_DEPTH_STENCIL,
                 GL_UNSIGNED_INT_24_8, nullptr);
    // Only level 0 has storage, and the default minifying filter wants mipmaps, so without this
    // the texture would be incomplete. Nearest also keeps depths of two surfaces from being
    // averaged.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    return texture;
}

void SetFog(const GlProgram& program, const RenderFrame& frame) {
    program.Set("uFog", frame.fogEnabled ? 1 : 0);
    program.Set("uCamera", frame.cameraPosition);
    program.Set("uFogColor", frame.fogColor);
    program.Set("uFogRange", glm::vec2(frame.fogStart, frame.fogEnd));
}

}  // namespace pz
