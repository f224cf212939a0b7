#pragma once

#include <optional>

#include <epoxy/gl.h>
#include <glm/vec2.hpp>

#include "platform/render/RenderQuality.h"
#include "platform/render/gl/GlObjects.h"
#include "platform/render/gl/GlProgram.h"

namespace pz {

class Console;

// Where a frame's world is drawn, as the quality level wants it:
// - the full picture: straight into the window when it is multisampled
//   itself, else into a multisampled framebuffer of the window's size that
//   is resolved into the window (displays without multisampled windows,
//   Xvfb among them, still get smooth edges);
// - the cheaper levels: into a framebuffer of the world's own, smaller
//   size, multisampled or not, that one pass brings into the window: filtered
//   up, with the vignette. Where no multisampling smoothed its edges, a pass
//   at the world's size smooths them first (a quarter to a third of the
//   pixels of the window, where a software renderer pays for each).
class GlOffscreenTarget {
  public:
    // Asks the window how it samples.
    GlOffscreenTarget(Console& console, const RenderQuality& quality);

    // The buffers are made anew for the next frame.
    void SetQuality(const RenderQuality& quality);

    struct Target {
        GLuint framebuffer = 0;  // 0: the window
        glm::ivec2 size{0};      // of the world's picture
        bool remade = false;     // the offscreen buffers were made anew
    };
    // The framebuffer for a frame in a window of `windowSize`. Falls back to
    // the window for good, with a warning, when the buffers are incomplete.
    Target Prepare(glm::ivec2 windowSize);

    // Whether Present() is one pass that also draws the vignette (the
    // world's passes then leave it out).
    bool Composites() const { return composite_; }
    // The single-sampled picture Present() reads: the target itself when
    // it is not multisampled. Where a kept world is put back.
    GLuint ResolvedFramebuffer() const;
    // Whether the resolved framebuffer has a depth buffer of its own.
    bool ResolvedHasDepth() const { return samples_ == 0; }
    // The world's depth as a texture, for particles drawn in the window
    // over the presented world: 0 when it is a multisampled buffer.
    GLuint DepthTexture() const { return depthTexture_.Id(); }
    // Texels of the world's picture to a pixel of the window.
    glm::vec2 Scale() const;

    // Brings what was drawn into the target into the window. With
    // `resolved`, the picture is already in ResolvedFramebuffer().
    void Present(glm::ivec2 windowSize, float vignette, bool resolved);

    // The world's picture Present() just put into the window, kept so that
    // the next frames of a kept world without particles put it back with
    // one copy instead of presenting it again; false if the window's
    // buffers take no copy.
    bool KeepPresented(glm::ivec2 windowSize);
    bool PutBackPresented(glm::ivec2 windowSize);
    void ForgetPresented() { presentedKept_ = false; }

    // Samples per pixel of the offscreen buffers, 0 without multisampling.
    int Samples() const { return samples_; }
    // The quality this target draws: the asked one, or what the driver
    // made of it.
    const RenderQuality& Quality() const { return quality_; }

  private:
    void Choose(const RenderQuality& quality);
    bool MakeBuffers(glm::ivec2 size);
    void Drop();
    const GlProgram& PresentProgram(bool smooth);
    static void DrawCover(const GlProgram& program, GLuint texture, glm::ivec2 size, float vignette,
                          GLuint vao);

    Console& console_;
    bool windowSamples_ = false;  // the window is multisampled itself
    bool failed_ = false;
    bool warnedGrant_ = false;
    RenderQuality asked_;
    RenderQuality quality_;
    int samples_ = 0;
    bool composite_ = false;
    GlFramebuffer framebuffer_;
    GlRenderbuffer color_;    // multisampled
    GlTexture colorTexture_;  // single-sampled: what Present() reads
    GlRenderbuffer depth_;
    GlTexture depthTexture_;   // instead of depth_ where the world is composited unsampled
    GlFramebuffer resolved_;   // of colorTexture_, when the target is multisampled
    GlTexture smoothTexture_;  // the smoothed picture, of the world's size
    GlFramebuffer smoothed_;   // of smoothTexture_
    glm::ivec2 size_{0};
    glm::ivec2 windowSize_{0};
    GlFramebuffer presented_;
    GlRenderbuffer presentedColor_;
    glm::ivec2 presentedSize_{0};
    bool presentedKept_ = false;
    bool presentedFailed_ = false;
    std::optional<GlProgram> plainProgram_;
    std::optional<GlProgram> smoothProgram_;
    GlVertexArray emptyVao_;
};

}  // namespace pz
