#pragma once

#include <glm/vec2.hpp>

#include "platform/render/RenderTypes.h"
#include "platform/render/gl/GlObjects.h"
#include "platform/render/gl/GlProgram.h"

namespace pz {

// The texture units the passes agree on.
namespace texture_unit {
// Images, the glyph atlas, and what unset samplers read.
inline constexpr int kImage = 0;
inline constexpr int kShadowMap = 1;
// The kept world's depth, which the particles read over it.
inline constexpr int kSceneDepth = 2;
// The kept interface while it is put back.
inline constexpr int kInterface = 3;
}  // namespace texture_unit

// Blending as every pass but the kept interface's does it.
void SetStandardBlending();

// The depth and stencil of a single-sampled world target, which the
// particles read: every such target makes it here, in the format of the
// multisampled depth too (GL_DEPTH24_STENCIL8), since a copy between them
// demands one format.
GlTexture MakeSceneDepthTexture(glm::ivec2 size);

// The frame's fog into a program that has the fog uniforms, in use.
void SetFog(const GlProgram& program, const RenderFrame& frame);

}  // namespace pz
