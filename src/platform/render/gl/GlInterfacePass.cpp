/*
 * Draws a frame's interface items in list order, handing images to the sprite pass and drawing
 * texts itself as textured glyph quads. Both paths add to drawnBounds_, which Draw clears first,
 * so the rectangles describe the latest call only. The glyph and vertex vectors are scratch space,
 * refilled for each text.
 */
#include "platform/render/gl/GlInterfacePass.h"

#include <cstddef>
#include <optional>

#include "platform/render/gl/GlShaderSources.h"
#include "platform/render/gl/GlSpritePass.h"
#include "platform/render/gl/GlUploadCache.h"

namespace pz {

GlInterfacePass::GlInterfacePass(Font& font, GlUploadCache& uploads, GlSpritePass& sprites)
    : font_(font),
      uploads_(uploads),
      sprites_(sprites),
      program_(shaders::kTextVertex, shaders::kTextFragment, "text"),
      textVao_(GlVertexArray::Make()),
      textBuffer_(GlBuffer::Make()) {
    // The vertex array records the attribute layout, and glVertexAttribPointer also captures the
    // buffer bound at that moment, so both must be bound before the calls below.
    glBindVertexArray(textVao_.Id());
    glBindBuffer(GL_ARRAY_BUFFER, textBuffer_.Id());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                          reinterpret_cast<const void*>(offsetof(TextVertex, uv)));
    glBindVertexArray(0);
}

void GlInterfacePass::Draw(const RenderFrame& frame, const glm::mat4& screen) {
    drawnBounds_.clear();
    for (const UiDraw& ui : frame.ui) {
        if (ui.kind == UiDraw::Kind::Image) {
            // An image that yields no rectangle leaves no bounds.
            if (const std::optional<PixelRect> drawn = sprites_.DrawUiImage(ui.image, screen)) {
                drawnBounds_.push_back(*drawn);
            }
        } else {
            DrawText(ui.text, screen);
        }
    }
}

void GlInterfacePass::DrawText(const UiTextDraw& item, const glm::mat4& screen) {
    // Written as !(x > 0) so that NaN is rejected along with zero and negative values.
    if (item.utf8.empty() || item.color.a <= 0.0f || !(item.scale > 0.0f) ||
        !(item.pixelHeight > 0.0f)) {
        return;
    }
    const Font::Block block = Font::BlockFor(item);
    glyphQuads_.clear();
    font_.Layout(block, glyphQuads_);
    if (glyphQuads_.empty()) {
        return;
    }
    const GLuint atlas = uploads_.GlyphAtlas();
    textVertices_.clear();
    for (const Font::Quad& q : glyphQuads_) {
        // One rectangle per glyph rather than one for the whole text, so gaps between lines are
        // not claimed.
        drawnBounds_.push_back(PixelBounds(q.topLeft, q.bottomRight, 1));
        const TextVertex a{q.topLeft, q.uvTopLeft};
        const TextVertex b{{q.bottomRight.x, q.topLeft.y}, {q.uvBottomRight.x, q.uvTopLeft.y}};
        const TextVertex c{q.bottomRight, q.uvBottomRight};
        const TextVertex d{{q.topLeft.x, q.bottomRight.y}, {q.uvTopLeft.x, q.uvBottomRight.y}};
        // Corners run a top left, b top right, c bottom right, d bottom left; two triangles share
        // the diagonal a-c. Ten glyphs make 60 vertices.
        textVertices_.insert(textVertices_.end(), {a, b, c, a, c, d});
    }
    glBindBuffer(GL_ARRAY_BUFFER, textBuffer_.Id());
    // Replaces the buffer's whole contents for each text, so its size follows the current text.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(textVertices_.size() * sizeof(TextVertex)),
                 textVertices_.data(), GL_STREAM_DRAW);
    program_.Use();
    program_.Set("uMatrix", screen);
    program_.Set("uColor", item.color);
    // The sampler reads texture unit 0, so that unit must be the active one when the atlas is
    // bound below.
    program_.Set("uAtlas", 0);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glBindVertexArray(textVao_.Id());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(textVertices_.size()));
}

}  // namespace pz
