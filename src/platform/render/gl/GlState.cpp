#include "platform/render/gl/GlState.h"

#include <epoxy/gl.h>

namespace pz {

void SetStandardBlending() {
    glEnable(GL_BLEND);
    // Destination alpha accumulates coverage instead of being overwritten.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void SetFog(const GlProgram& program, const RenderFrame& frame) {
    program.Set("uFog", frame.fogEnabled ? 1 : 0);
    program.Set("uCamera", frame.cameraPosition);
    program.Set("uFogColor", frame.fogColor);
    program.Set("uFogRange", glm::vec2(frame.fogStart, frame.fogEnd));
}

}  // namespace pz
