#pragma once

#include <epoxy/gl.h>
#include <glm/vec2.hpp>

#include "platform/render/RenderTypes.h"
#include "platform/render/gl/GlObjects.h"
#include "platform/render/gl/WorldLayerKey.h"

namespace pz {

class Console;

// The world of the last frame drawn with its vignette (everything but what
// goes over the world and the interface), kept resolved for the frames that
// draw the same (a board at rest): putting it back is one plain copy, where
// drawing it again costs a software renderer most of a frame. Its depth is
// a texture, so that what goes over it in the window (sprites over the
// world, particles) can be hidden behind it without copying the depth too.
// Only a world drawn into the offscreen target is kept, and it is put back
// into the window's own single-sampled buffers.
class GlKeptWorld {
  public:
    explicit GlKeptWorld(Console& console);

    // Whether the kept world shows `frame` at `size`.
    bool CanReuse(const RenderFrame& frame, glm::ivec2 size) const;
    // Puts the kept world's colour into `into` (0: the window), and its
    // depth too `withDepth` (else it stays in its texture for the
    // particles); false (and never again) if those buffers do not take it.
    bool PutBack(GLuint into, glm::ivec2 size, bool withDepth);
    // After a world was drawn into `target`: kept at once if it changed
    // from a world that stood still, else once two frames in a row drew the
    // same. The frame goes on in `target`.
    void AfterDrawn(GLuint target, const RenderFrame& frame, glm::ivec2 size);
    // The frame is forgotten, so that the next one is not taken for it; the
    // buffers stay for the next world to be kept.
    void ForgetFrame();
    // The frame and the buffers (the target was made anew).
    void Drop();

    // The kept world's depth, to be read on texture_unit::kSceneDepth.
    GLuint DepthTexture() const { return depth_.Id(); }

  private:
    bool MakeFramebuffer(glm::ivec2 size);
    static bool CopyPicture(GLuint from, GLuint to, glm::ivec2 size, GLbitfield buffers);

    Console& console_;
    // What the kept pixels show once `kept_` is set; until then, the
    // previous frame's world, which is kept once a second frame repeats it.
    WorldLayerKey key_;
    bool kept_ = false;
    // The kept world was kept at once on a change, and has been neither put
    // back nor drawn again alike since: a further change means motion.
    bool keptOnChange_ = false;
    bool failed_ = false;  // the display's buffers take no copy of ours
    GlFramebuffer framebuffer_;
    GlRenderbuffer color_;
    GlTexture depth_;
    glm::ivec2 size_{0};
};

}  // namespace pz
