/*
 * Sets up a square depth texture and a depth-only framebuffer that renders into it, all in the
 * constructor. Later users draw through the framebuffer and sample the texture.
 */
#include "platform/render/gl/GlShadowMap.h"

#include <array>

#include "platform/base/Console.h"

namespace pz {

GlShadowMap::GlShadowMap(Console& console) : texture_(GlTexture::Make()) {
    glBindTexture(GL_TEXTURE_2D, texture_.Id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kTexels, kTexels, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Outside the map nothing casts: the border compares as lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const std::array<float, 4> border{1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border.data());
    // A lookup now yields the result of a test instead of a depth: a reference of 0.4 against a
    // stored 0.6 passes as lit, 0.7 fails as shadowed.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    framebuffer_ = GlFramebuffer::Make();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.Id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_.Id(), 0);
    // There is no colour attachment, so colour drawing and reading are switched off; GL 3.3 can
    // otherwise call the framebuffer incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        console.Warning("The shadow map framebuffer is incomplete; drawing without shadows");
        // Swapping in an empty wrapper is what turns Usable() false; the texture stays.
        framebuffer_ = GlFramebuffer();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace pz
