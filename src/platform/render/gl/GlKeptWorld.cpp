#include "platform/render/gl/GlKeptWorld.h"

#include "platform/base/Console.h"
#include "platform/render/gl/GlState.h"

namespace pz {

GlKeptWorld::GlKeptWorld(Console& console) : console_(console) {}

bool GlKeptWorld::CanReuse(const RenderFrame& frame, glm::ivec2 size) const {
    return kept_ && !failed_ && size_ == size && key_.Matches(frame);
}

bool GlKeptWorld::PutBack(GLuint into, glm::ivec2 size, bool withDepth) {
    const GLbitfield buffers =
        withDepth ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                  : GL_COLOR_BUFFER_BIT;
    if (CopyPicture(framebuffer_.Id(), into, size, buffers)) {
        keptOnChange_ = false;  // the world stood still for a frame
        return true;
    }
    failed_ = true;
    console_.Warning("The window's buffers take no copy of the picture; drawing every frame anew");
    return false;
}

void GlKeptWorld::AfterDrawn(GLuint target, const RenderFrame& frame, glm::ivec2 size) {
    if (target == 0 || failed_) {
        return;
    }
    // A change to a world that was kept is kept at once: it is most often
    // one step (a body's last creep, a sprite's last fade), and drawing the
    // next frame anew to see it repeat costs more than the copy. Once a
    // second frame in a row changes, the world is in motion: it is kept
    // again once two frames in a row draw the same, so that motion pays for
    // no copies (a copy waits for the frame's drawing to finish).
    const bool changed = !key_.Matches(frame);
    if (changed) {
        key_.Remember(frame);
        if (!kept_ || keptOnChange_) {
            kept_ = false;
            return;
        }
    }
    keptOnChange_ = changed;
    if (size_ != size && !MakeFramebuffer(size)) {
        failed_ = true;
        return;
    }
    // The resolve: the kept world is single-sampled, as the window is.
    kept_ = CopyPicture(target, framebuffer_.Id(), size,
                        GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

void GlKeptWorld::ForgetFrame() {
    key_.Forget();
    kept_ = false;
}

void GlKeptWorld::Drop() {
    ForgetFrame();
    framebuffer_ = GlFramebuffer();
    color_ = GlRenderbuffer();
    depth_ = GlTexture();
    size_ = glm::ivec2(0);
}

// A single-sampled framebuffer of the window's size.
bool GlKeptWorld::MakeFramebuffer(glm::ivec2 size) {
    color_ = GlRenderbuffer::Make();
    glBindRenderbuffer(GL_RENDERBUFFER, color_.Id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // The same format as the multisampled depth, which a copy demands.
    depth_ = MakeSceneDepthTexture(size);
    framebuffer_ = GlFramebuffer::Make();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.Id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_.Id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth_.Id(),
                           0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Drop();
        return false;
    }
    size_ = size;
    return true;
}

// The whole picture, of the given buffers; false if the GL refused.
bool GlKeptWorld::CopyPicture(GLuint from, GLuint to, glm::ivec2 size, GLbitfield buffers) {
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, buffers, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, to);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace pz
