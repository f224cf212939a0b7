/*
 * Gives the world a framebuffer to be drawn into and brings the picture into the window, by a blit
 * or by shader passes. Choose turns the quality into composite_ and samples_, which steer the
 * later branches. In a frame, Prepare comes first and makes the buffers if their size changed,
 * then the caller draws, then Present shows the result. KeepPresented and PutBackPresented save
 * the window's colour and restore it for as long as the window keeps its size.
 */
#include "platform/render/gl/GlOffscreenTarget.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/base/Console.h"
#include "platform/render/gl/GlShaderSources.h"
#include "platform/render/gl/GlState.h"

namespace pz {

namespace {

// An RGBA8 picture of `size`, filtered when read between its texels.
GlTexture MakeWorldTexture(glm::ivec2 size) {
    GlTexture texture = GlTexture::Make();
    glActiveTexture(GL_TEXTURE0 + texture_unit::kImage);
    glBindTexture(GL_TEXTURE_2D, texture.Id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default is to repeat, which would let linear filtering blend the opposite edge into the
    // border pixels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// `framebuffer` made anew with `texture` as its colour; false if incomplete.
bool MakeTextureFramebuffer(GlFramebuffer& framebuffer, const GlTexture& texture) {
    // The assignment deletes the framebuffer held before. The new one stays bound, so the caller
    // has to bind what it wants next.
    framebuffer = GlFramebuffer::Make();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.Id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.Id(), 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

GlOffscreenTarget::GlOffscreenTarget(Console& console, const RenderQuality& quality)
    : console_(console), emptyVao_(GlVertexArray::Make()) {
    GLint windowSamples = 0;
    // GL_SAMPLES describes the bound framebuffer, so the window has to be bound for the query.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_SAMPLES, &windowSamples);
    windowSamples_ = windowSamples >= 2;
    Choose(quality);
}

void GlOffscreenTarget::SetQuality(const RenderQuality& quality) {
    // Compared with what was asked, not with quality_: MakeBuffers may have taken the
    // multisampling out of that one, and the same request would then drop the buffers again on
    // each call.
    if (quality == asked_) {
        return;
    }
    Drop();
    Choose(quality);
}

void GlOffscreenTarget::Choose(const RenderQuality& quality) {
    asked_ = quality;
    quality_ = quality;
    composite_ = quality.worldScale < 1.0f || quality.smoothPass;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The full picture needs no target of its own in a multisampled window.
    samples_ = !composite_ && windowSamples_ ? 0 : std::min(quality.msaaSamples, maxSamples);
    // A single sample smooths nothing. Asking for 4 where the limit is 8 gives 4; where the limit
    // is 1, it gives 1 and so 0.
    if (samples_ < 2) {
        samples_ = 0;
    }
}

GlOffscreenTarget::Target GlOffscreenTarget::Prepare(glm::ivec2 windowSize) {
    if (failed_ || (!composite_ && samples_ == 0)) {
        return {0, windowSize, false};
    }
    glm::ivec2 size = windowSize;
    if (composite_) {
        // A 1280x720 window at 0.75 gives 960x540. A side of 1 pixel at 0.25 rounds to 0 and is
        // raised to 1, since an attachment without area makes the framebuffer incomplete.
        size = glm::max(glm::ivec2(glm::round(glm::vec2(windowSize) * quality_.worldScale)),
                        glm::ivec2(1));
    }
    // Stored even if the buffers are reused, because rounding can give two window sizes the same
    // world size while Scale() still differs.
    windowSize_ = windowSize;
    if (framebuffer_.Id() != 0 && size_ == size) {
        return {framebuffer_.Id(), size, false};
    }
    if (!MakeBuffers(size)) {
        // The message depends on samples_, so it has to be chosen before the reset below.
        console_.Warning(samples_ > 0
                             ? "The multisampled framebuffer is incomplete; drawing without MSAA"
                             : "The world's framebuffer is incomplete; drawing into the window");
        Drop();
        failed_ = true;
        composite_ = false;
        samples_ = 0;
        return {0, windowSize, true};
    }
    return {framebuffer_.Id(), size, true};
}

bool GlOffscreenTarget::MakeBuffers(glm::ivec2 size) {
    // Also frees the half-built multisampled buffers when this method calls itself.
    Drop();
    framebuffer_ = GlFramebuffer::Make();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.Id());
    if (samples_ > 0) {
        color_ = GlRenderbuffer::Make();
        glBindRenderbuffer(GL_RENDERBUFFER, color_.Id());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, size.x, size.y);
        GLint granted = 0;
        // GL may allocate more samples than were asked for, so the real count is read back.
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &granted);
        if (composite_ && granted > samples_) {
            // More samples cost as much as the full picture: this level
            // smooths its edges with the pass instead.
            if (!warnedGrant_) {
                console_.Info("The driver grants " + std::to_string(granted) + " samples for " +
                              std::to_string(samples_) +
                              "; the cheaper levels smooth edges without multisampling");
                warnedGrant_ = true;
            }
            quality_ = asked_.WithoutMsaa();
            // With no samples the second call skips this whole branch, so it goes no deeper than
            // one level.
            samples_ = 0;
            return MakeBuffers(size);
        }
        // The full picture accepts a larger grant: 4 asked and 8 granted gives 8. The depth buffer
        // below asks for this same count, because attachments with differing sample counts make
        // the framebuffer incomplete.
        samples_ = std::max(static_cast<int>(granted), samples_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  color_.Id());
    }
    if (composite_) {
        colorTexture_ = MakeWorldTexture(size);
        // With multisampling the renderbuffer is already the colour attachment, and this texture
        // goes to resolved_ further down.
        if (samples_ == 0) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   colorTexture_.Id(), 0);
        }
    }
    // The format of the kept world's depth, which a copy between them demands.
    if (composite_ && samples_ == 0) {
        depthTexture_ = MakeSceneDepthTexture(size);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                               depthTexture_.Id(), 0);
    } else {
        // samples_ is above 0 here: Prepare builds nothing when there is neither compositing nor
        // multisampling, and the second call is made only when compositing.
        depth_ = GlRenderbuffer::Make();
        glBindRenderbuffer(GL_RENDERBUFFER, depth_.Id());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, size.x,
                                         size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth_.Id());
    }
    // Checked before the helpers below, which bind framebuffers of their own.
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete && composite_ && samples_ > 0) {
        complete = MakeTextureFramebuffer(resolved_, colorTexture_);
    }
    if (complete && composite_ && quality_.smoothPass) {
        smoothTexture_ = MakeWorldTexture(size);
        complete = MakeTextureFramebuffer(smoothed_, smoothTexture_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (complete) {
        size_ = size;
    }
    return complete;
}

void GlOffscreenTarget::Drop() {
    framebuffer_ = GlFramebuffer();
    resolved_ = GlFramebuffer();
    smoothed_ = GlFramebuffer();
    smoothTexture_ = GlTexture();
    // Only the flag falls. The presented_ buffers have the window's size, not the world's, and can
    // be used again.
    presentedKept_ = false;
    color_ = GlRenderbuffer();
    colorTexture_ = GlTexture();
    depth_ = GlRenderbuffer();
    depthTexture_ = GlTexture();
    size_ = glm::ivec2(0);
}

glm::vec2 GlOffscreenTarget::Scale() const {
    // A 960x540 world in a 1280x720 window gives 0.75. Before the first Prepare the window size is
    // still 0, and 1 avoids the division.
    return windowSize_.x > 0 && windowSize_.y > 0 ? glm::vec2(size_) / glm::vec2(windowSize_)
                                                  : glm::vec2(1.0f);
}

GLuint GlOffscreenTarget::ResolvedFramebuffer() const {
    // When multisampled without compositing, resolved_ holds no object, so this is 0, the window,
    // which is where Present resolves to.
    return samples_ > 0 ? resolved_.Id() : framebuffer_.Id();
}

void GlOffscreenTarget::Present(glm::ivec2 windowSize, float vignette, bool resolved) {
    // The world was drawn straight into the window, so there is nothing to bring over.
    if (framebuffer_.Id() == 0) {
        return;
    }
    if (!composite_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.Id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // This blit also resolves the samples, which requires equal source and destination sizes:
        // windowSize must be the one given to Prepare. No vignette is applied on this path.
        glBlitFramebuffer(0, 0, windowSize.x, windowSize.y, 0, 0, windowSize.x, windowSize.y,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    // When the picture is already in resolved_, a resolve would overwrite it with whatever the
    // multisampled buffer holds.
    if (samples_ > 0 && !resolved) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.Id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.Id());
        glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    // The passes have to replace each pixel whatever state the world's drawing left. Depth test,
    // culling and blending are still off on return.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLuint picture = colorTexture_.Id();
    if (quality_.smoothPass) {
        glBindFramebuffer(GL_FRAMEBUFFER, smoothed_.Id());
        // Intensity 0 here, as the pass into the window applies the vignette and it must not
        // darken the picture twice.
        DrawCover(PresentProgram(true), picture, size_, 0.0f, emptyVao_.Id());
        picture = smoothTexture_.Id();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    DrawCover(PresentProgram(false), picture, windowSize, vignette, emptyVao_.Id());
    // Depth clears obey this mask too, so leaving it off would keep a later clear from touching
    // the depth.
    glDepthMask(GL_TRUE);
}

namespace {

// The whole picture from one framebuffer into another of its size; false if
// the GL refused.
bool Copy(GLuint from, GLuint to, glm::ivec2 size) {
    // Older errors are drained first, so that the check at the end speaks for this copy alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace

bool GlOffscreenTarget::KeepPresented(glm::ivec2 windowSize) {
    if (presentedFailed_ || !composite_) {
        return false;
    }
    // The buffer is made on the first call and again only when the window's size changes.
    if (presented_.Id() == 0 || presentedSize_ != windowSize) {
        presentedColor_ = GlRenderbuffer::Make();
        glBindRenderbuffer(GL_RENDERBUFFER, presentedColor_.Id());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, windowSize.x, windowSize.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        presented_ = GlFramebuffer::Make();
        glBindFramebuffer(GL_FRAMEBUFFER, presented_.Id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  presentedColor_.Id());
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            presentedFailed_ = true;
            return false;
        }
        presentedSize_ = windowSize;
    }
    // Reads the window itself, so it has to run after Present and before anything else is drawn
    // there, or that would be kept as well.
    presentedKept_ = Copy(0, presented_.Id(), windowSize);
    // A refused copy is not tried again, since nothing clears this flag.
    presentedFailed_ = !presentedKept_;
    return presentedKept_;
}

bool GlOffscreenTarget::PutBackPresented(glm::ivec2 windowSize) {
    // After a resize the kept picture no longer fits, and false tells the caller to present the
    // world again.
    if (!presentedKept_ || presentedSize_ != windowSize) {
        return false;
    }
    presentedKept_ = Copy(presented_.Id(), 0, windowSize);
    presentedFailed_ = !presentedKept_;
    return presentedKept_;
}

// `texture` over the whole of the bound framebuffer of `size`.
void GlOffscreenTarget::DrawCover(const GlProgram& program, GLuint texture, glm::ivec2 size,
                                  float vignette, GLuint vao) {
    // The viewport stays at this size afterwards: the world's size after smoothing, the window's
    // after the last pass.
    glViewport(0, 0, size.x, size.y);
    program.Use();
    program.Set("uWorld", texture_unit::kImage);
    program.Set("uWindowSize", glm::vec2(size));
    program.Set("uIntensity", std::clamp(vignette, 0.0f, 1.0f));
    glActiveTexture(GL_TEXTURE0 + texture_unit::kImage);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The core profile draws nothing without a vertex array bound. This one has no attributes, so
    // the vertex shader must place the three corners by itself.
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Built on first use, once for each variant.
const GlProgram& GlOffscreenTarget::PresentProgram(bool smooth) {
    std::optional<GlProgram>& program = smooth ? smoothProgram_ : plainProgram_;
    if (!program) {
        // Both variants share one source and differ by the define. The string is a local because
        // the constructor takes a pointer into it.
        const std::string fragment =
            GlProgram::WithDefines(shaders::kPresentFragment, smooth ? "#define SMOOTH 1\n" : "");
        program.emplace(shaders::kVignetteVertex, fragment.c_str(),
                        smooth ? "smoothing" : "present");
    }
    return *program;
}

}  // namespace pz
