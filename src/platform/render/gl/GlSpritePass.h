#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"
#include "platform/render/gl/GlObjects.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/ScreenCover.h"

namespace pz {

class GlUploadCache;

// Sprites: world sprites lying in the scene and the interface's images,
// procedural shapes or pictures, on one unit quad that a matrix places.
class GlSpritePass {
  public:
    // Throws std::runtime_error when its shaders do not build.
    explicit GlSpritePass(GlUploadCache& uploads);

    // The unit square's corners, two floats each, for other passes' quads.
    const GlBuffer& QuadCorners() const { return quadBuffer_; }

    // The sprites of the world's own layer, over the opaque meshes, fogged
    // as they are, depth-tested unless a sprite says otherwise, never
    // writing depth.
    void DrawWorldSprites(const RenderFrame& frame);
    // The sprites drawn over the world (WorldSpriteDraw::overWorld), after
    // it: tested against the bound framebuffer's depth, or,
    // `depthFromTexture`, against the one bound on texture_unit::kSceneDepth,
    // `depthScale` of its texels to a pixel.
    void DrawSpritesOverWorld(const RenderFrame& frame, bool depthFromTexture,
                              glm::vec2 depthScale);
    // One interface image with `screen` mapping pixels to clip space; the
    // pixels it may touch, or none when nothing was drawn.
    std::optional<PixelRect> DrawUiImage(const UiImageDraw& item, const glm::mat4& screen);

  private:
    void DrawSprites(const RenderFrame& frame, bool overWorld, bool depthFromTexture,
                     glm::vec2 depthScale);
    // Returns false when there is nothing to draw (an image that is missing or broken).
    bool SetShape(const GlProgram& program, const Sprite& sprite, const glm::vec4& color,
                  const glm::vec2& size, float cornerRadius);
    // The program that tests against the world's depth texture, built on
    // first use.
    const GlProgram& SceneDepthProgram();

    GlUploadCache& uploads_;
    GlProgram program_;
    std::optional<GlProgram> sceneDepthProgram_;
    GlBuffer quadBuffer_;
    GlVertexArray quadVao_;
    // Unset samplers read unit 0; a plain white texel there.
    GlTexture whiteTexture_;
};

}  // namespace pz
