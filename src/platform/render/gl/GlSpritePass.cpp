/*
 * Draws flat shapes and images, both in the world and in the interface, as one shared unit quad
 * that a matrix puts in place. World sprites are drawn in two separate calls, those belonging to
 * the world and those going over it, and both run through DrawSprites. Interface images come one
 * at a time through DrawUiImage, which also reports the pixels covered. Both paths use SetShape
 * for the texture and shape uniforms. Uniforms keep their values between draws, so each path sets
 * again what the other may have changed.
 */
#include "platform/render/gl/GlSpritePass.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/gl/GlShaderSources.h"
#include "platform/render/gl/GlState.h"
#include "platform/render/gl/GlUploadCache.h"

namespace pz {

namespace {

// The shapes' and fills' numbers in the sprite shader.
int ShapeCode(SpriteShape shape) {
    // These values must agree with the shader's. They do not follow the order of the cases:
    // RoundedFrame is 7 and Image is 6.
    switch (shape) {
        case SpriteShape::Rectangle:
            return 0;
        case SpriteShape::Disc:
            return 1;
        case SpriteShape::SoftDisc:
            return 2;
        case SpriteShape::Ring:
            return 3;
        case SpriteShape::RoundedRect:
            return 4;
        case SpriteShape::Frame:
            return 5;
        case SpriteShape::RoundedFrame:
            return 7;
        case SpriteShape::Image:
            return 6;
    }
    return 0;
}

// 0 means no fill at all; DrawSprites sets the same 0 directly for world sprites.
int FillCode(FillMethod fill) {
    switch (fill) {
        case FillMethod::None:
            return 0;
        case FillMethod::Horizontal:
            return 1;
        case FillMethod::Vertical:
            return 2;
        case FillMethod::Radial360:
            return 3;
    }
    return 0;
}

}  // namespace

GlSpritePass::GlSpritePass(GlUploadCache& uploads)
    : uploads_(uploads),
      program_(shaders::kSpriteVertex, shaders::kSpriteFragment, "sprite"),
      quadBuffer_(GlBuffer::Make()),
      quadVao_(GlVertexArray::Make()),
      whiteTexture_(GlTexture::Make()) {
    // In triangle strip order: the first three corners make one triangle, and the last three make
    // the other across the shared diagonal.
    const std::array<float, 8> corners{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    glBindVertexArray(quadVao_.Id());
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_.Id());
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);

    glBindTexture(GL_TEXTURE_2D, whiteTexture_.Id());
    const std::array<std::uint8_t, 4> white{255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    // The default minifying filter expects mipmaps, and a texture with a single level would count
    // as incomplete under it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void GlSpritePass::DrawWorldSprites(const RenderFrame& frame) {
    DrawSprites(frame, false, false, glm::vec2(1.0f));
}

void GlSpritePass::DrawSpritesOverWorld(const RenderFrame& frame, bool depthFromTexture,
                                        glm::vec2 depthScale) {
    DrawSprites(frame, true, depthFromTexture, depthScale);
}

void GlSpritePass::DrawSprites(const RenderFrame& frame, bool overWorld, bool depthFromTexture,
                               glm::vec2 depthScale) {
    const auto drawn = [overWorld](const WorldSpriteDraw& s) {
        return s.overWorld == overWorld && s.color.a > 0.0f;
    };
    // Leaves before any GL state is touched or the scene depth program is built.
    if (std::none_of(frame.worldSprites.begin(), frame.worldSprites.end(), drawn)) {
        return;
    }
    // Without a depth buffer of the world's own (a kept world, or one drawn
    // smaller than the window) the world's depth texture hides the sprites.
    const GlProgram& program = depthFromTexture ? SceneDepthProgram() : program_;
    program.Use();
    if (depthFromTexture) {
        // Only the unit's number is set here; the caller must have bound the world's depth texture
        // to that unit.
        program.Set("uSceneDepth", texture_unit::kSceneDepth);
        program.Set("uSceneScale", depthScale);
    }
    SetFog(program, frame);
    program.Set("uFill", 0);
    program.Set("uImage", 0);
    glDepthMask(GL_FALSE);
    // Decals lying on a surface win the depth test against it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative values pull the sprite's depth towards the viewer. The first scales with the slope,
    // which helps at grazing angles; the second is a constant step.
    glPolygonOffset(-1.0f, -4.0f);
    const glm::mat4 viewProjection = frame.projection * frame.view;
    // The unit square of the quad becomes the centred x-z square.
    const glm::mat4 toPlane{glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, 1, 0, 0),
                            glm::vec4(-0.5f, 0, -0.5f, 1)};
    glBindVertexArray(quadVao_.Id());
    for (const WorldSpriteDraw& sprite : frame.worldSprites) {
        if (!drawn(sprite)) {
            continue;
        }
        // Corner (0, 0) lands at (-0.5, 0, -0.5) and (1, 1) at (0.5, 0, 0.5) before the model
        // matrix applies, so the model's origin is the sprite's centre.
        const glm::mat4 world = sprite.model * toPlane;
        // The lengths of the model's x and z axes are the sprite's extent in world units: a model
        // scaled by (2, 1, 3) gives a size of (2, 3).
        const glm::vec2 size{glm::length(glm::vec3(sprite.model[0])),
                             glm::length(glm::vec3(sprite.model[2]))};
        if (!SetShape(program, sprite.sprite, sprite.color, size, 0.0f)) {
            continue;
        }
        // Over the world's depth texture the sprites are always tested: a
        // sprite over the world lies on a surface of it.
        if (sprite.depthTest && !depthFromTexture) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        program.Set("uMatrix", viewProjection * world);
        program.Set("uWorld", world);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    // Depth testing and depth writes are left on whatever they were before, so a caller that wants
    // them off must switch them off again.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// Built on first use, then kept, so a renderer that never needs the variant never compiles it. The
// string from WithDefines lives until the whole emplace statement ends, which keeps its c_str()
// valid for the constructor.
const GlProgram& GlSpritePass::SceneDepthProgram() {
    if (!sceneDepthProgram_) {
        sceneDepthProgram_.emplace(
            shaders::kSpriteVertex,
            GlProgram::WithDefines(shaders::kSpriteFragment, "#define SCENE_DEPTH_TEST 1\n")
                .c_str(),
            "sprite over the scene's depth");
    }
    return *sceneDepthProgram_;
}

// Returns the pixel bounds of what was drawn, or nothing when the item is invisible or its image
// has no texture.
std::optional<PixelRect> GlSpritePass::DrawUiImage(const UiImageDraw& item,
                                                   const glm::mat4& screen) {
    if (item.color.a <= 0.0f || item.size.x <= 0.0f || item.size.y <= 0.0f ||
        (item.fill != FillMethod::None && item.fillAmount <= 0.0f)) {
        return std::nullopt;
    }
    program_.Use();
    if (!SetShape(program_, item.sprite, item.color, item.size, item.cornerRadius)) {
        return std::nullopt;
    }
    const glm::vec2 center = item.topLeft + item.size * 0.5f;
    // Screen y points down, so a counter-clockwise turn on screen is a
    // negative angle in these coordinates.
    glm::mat4 place = glm::translate(glm::mat4(1.0f), glm::vec3(center, 0.0f));
    // The steps apply to a corner in reverse order: scale to the item's size, shift its centre to
    // the origin, turn, then move to the centre. Without the shift the item would turn about its
    // top left corner.
    place = glm::rotate(place, -item.rotation, glm::vec3(0.0f, 0.0f, 1.0f));
    place = glm::translate(place, glm::vec3(-item.size * 0.5f, 0.0f));
    place = glm::scale(place, glm::vec3(item.size, 1.0f));
    // The bounds start inside out so that the first corner replaces both. Turned corners are
    // measured, not the plain rectangle: a 40 by 20 item at (10, 20) turned a quarter covers x 20
    // to 40 and y 10 to 50.
    glm::vec2 low{std::numeric_limits<float>::max()};
    glm::vec2 high{std::numeric_limits<float>::lowest()};
    for (const glm::vec2 corner :
         {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(0, 1), glm::vec2(1, 1)}) {
        const glm::vec2 p = glm::vec2(place * glm::vec4(corner, 0.0f, 1.0f));
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    program_.Set("uMatrix", screen * place);
    program_.Set("uWorld", glm::mat4(1.0f));
    // World sprites share this program and may have left fog on.
    program_.Set("uFog", 0);
    program_.Set("uFill", FillCode(item.fill));
    program_.Set("uFillAmount", item.fillAmount);
    program_.Set("uFillOrigin", item.fillOrigin);
    glBindVertexArray(quadVao_.Id());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return PixelBounds(low, high, 1);
}

// The program must already be in use. False means an image sprite has no texture to show, and the
// caller must skip the draw; no uniform has been changed by then.
bool GlSpritePass::SetShape(const GlProgram& program, const Sprite& sprite, const glm::vec4& color,
                            const glm::vec2& size, float cornerRadius) {
    GLuint texture = whiteTexture_.Id();
    if (sprite.shape == SpriteShape::Image) {
        texture = uploads_.UploadedImage(sprite.image);
        if (texture == 0) {
            return false;
        }
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    program.Set("uShape", ShapeCode(sprite.shape));
    program.Set("uColor", color);
    program.Set("uSize", size);
    program.Set("uCorner", cornerRadius);
    program.Set("uLine", std::clamp(sprite.lineWidth, 0.0f, 0.5f));
    return true;
}

}  // namespace pz
