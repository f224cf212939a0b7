#pragma once

// The renderer's GLSL sources, one for each file in
// src/platform/render/gl/shaders, compiled into the binary at build time
// (shaders/EmbedShaders.cmake makes their definitions).
namespace pz::shaders {

// Lit, shadowed and fogged meshes.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// The shadow map's depth.
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
// World sprites and interface images on one unit quad.
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;
// Camera-facing soft particles.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
// The darkened screen edges.
extern const char* const kVignetteVertex;
extern const char* const kVignetteFragment;
// The world's picture into the window: scaled up, smoothed, vignetted
// (drawn with the vignette's screen-covering triangle).
extern const char* const kPresentFragment;
// The kept interface put back.
extern const char* const kLayerVertex;
extern const char* const kLayerFragment;
// Text from the glyph atlas.
extern const char* const kTextVertex;
extern const char* const kTextFragment;

}  // namespace pz::shaders
