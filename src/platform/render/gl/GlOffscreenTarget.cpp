#include "platform/render/gl/GlOffscreenTarget.h"

#include <algorithm>

#include "platform/base/Console.h"

namespace pz {

GlOffscreenTarget::GlOffscreenTarget(Console& console, int samples) : console_(console) {
    GLint windowSamples = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_SAMPLES, &windowSamples);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples_ = windowSamples >= 2 ? 0 : std::min(samples, static_cast<int>(maxSamples));
    if (samples_ < 2) {
        samples_ = 0;
    }
}

GlOffscreenTarget::Target GlOffscreenTarget::Prepare(glm::ivec2 size) {
    if (samples_ == 0) {
        return {};
    }
    if (framebuffer_.Id() != 0 && size_ == size) {
        return {framebuffer_.Id(), false};
    }
    color_ = GlRenderbuffer::Make();
    glBindRenderbuffer(GL_RENDERBUFFER, color_.Id());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, size.x, size.y);
    depth_ = GlRenderbuffer::Make();
    glBindRenderbuffer(GL_RENDERBUFFER, depth_.Id());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, size.x,
                                     size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    framebuffer_ = GlFramebuffer::Make();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.Id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_.Id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depth_.Id());
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        console_.Warning("The multisampled framebuffer is incomplete; drawing without MSAA");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        framebuffer_ = GlFramebuffer();
        color_ = GlRenderbuffer();
        depth_ = GlRenderbuffer();
        samples_ = 0;
        return {0, true};
    }
    size_ = size;
    return {framebuffer_.Id(), true};
}

void GlOffscreenTarget::Present(GLuint framebuffer, glm::ivec2 size) {
    if (framebuffer == 0) {
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace pz
