#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Font.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/gl/GlObjects.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/ScreenCover.h"

namespace pz {

class GlSpritePass;
class GlUploadCache;

// The interface's images and texts in list order, over whatever the bound
// framebuffer holds, noting the pixels each of them may touch.
class GlInterfacePass {
  public:
    // Throws std::runtime_error when its shaders do not build. `font` must
    // outlive the pass.
    GlInterfacePass(Font& font, GlUploadCache& uploads, GlSpritePass& sprites);

    // `screen` maps pixels to clip space.
    void Draw(const RenderFrame& frame, const glm::mat4& screen);
    // Of the items the last Draw() drew.
    const std::vector<PixelRect>& DrawnBounds() const { return drawnBounds_; }

  private:
    struct TextVertex {
        glm::vec2 position;
        glm::vec2 uv;
    };

    void DrawText(const UiTextDraw& item, const glm::mat4& screen);

    Font& font_;
    GlUploadCache& uploads_;
    GlSpritePass& sprites_;
    GlProgram program_;
    GlVertexArray textVao_;
    GlBuffer textBuffer_;
    std::vector<Font::Quad> glyphQuads_;
    std::vector<TextVertex> textVertices_;
    std::vector<PixelRect> drawnBounds_;
};

}  // namespace pz
