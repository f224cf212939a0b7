/*
 * Saves redrawing an interface that has stopped changing, by keeping it in a texture. The caller
 * asks PlanFor first; for DrawAndKeep it draws the items between BeginKeeping and EndKeeping, then
 * calls PutBack, and for PutBack it calls only that. The key, the kept flag and the size together
 * decide whether the texture still fits the frame.
 */
#include "platform/render/gl/GlKeptInterface.h"

#include "platform/base/Console.h"
#include "platform/render/gl/GlShaderSources.h"
#include "platform/render/gl/GlState.h"

namespace pz {

GlKeptInterface::GlKeptInterface(Console& console)
    : console_(console),
      program_(shaders::kLayerVertex, shaders::kLayerFragment, "interface layer"),
      coverVao_(GlVertexArray::Make()),
      coverBuffer_(GlBuffer::Make()) {
    glBindVertexArray(coverVao_.Id());
    glBindBuffer(GL_ARRAY_BUFFER, coverBuffer_.Id());
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this call, so UploadCover can refill that
    // buffer later without setting the attribute again.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

// After some other frame, A, A, A, B at one size gives Draw, DrawAndKeep, PutBack, Draw. A
// repeated frame at a new size is drawn and kept again, as the old layer no longer fits.
GlKeptInterface::Plan GlKeptInterface::PlanFor(const RenderFrame& frame, glm::ivec2 size) {
    const bool repeated = key_.Matches(frame);
    if (repeated && kept_ && size_ == size) {
        return Plan::PutBack;
    }
    kept_ = false;
    if (!repeated) {
        key_.Remember(frame);
        return Plan::Draw;
    }
    return MakeFramebuffer(size) ? Plan::DrawAndKeep : Plan::Draw;
}

void GlKeptInterface::Forget() {
    key_.Forget();
    kept_ = false;
}

void GlKeptInterface::BeginKeeping() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.Id());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlKeptInterface::EndKeeping(const std::vector<PixelRect>& drawn, glm::ivec2 size) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The rectangles must not overlap: a translucent pixel covered twice would be blended into the
    // window twice.
    UploadCover(DisjointCover(drawn, size));
    kept_ = true;
}

bool GlKeptInterface::MakeFramebuffer(glm::ivec2 size) {
    // Nothing resets this flag, so one incomplete framebuffer ends keeping for the object's life
    // and the warning comes once.
    if (failed_) {
        return false;
    }
    if (framebuffer_.Id() != 0 && size_ == size) {
        return true;
    }
    color_ = GlTexture::Make();
    glActiveTexture(GL_TEXTURE0 + texture_unit::kInterface);
    glBindTexture(GL_TEXTURE_2D, color_.Id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter wants mipmaps; with only level 0 here, the texture would be
    // incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glActiveTexture(GL_TEXTURE0);
    framebuffer_ = GlFramebuffer::Make();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.Id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_.Id(), 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        failed_ = true;
        framebuffer_ = GlFramebuffer();
        color_ = GlTexture();
        console_.Warning("The interface's framebuffer is incomplete; drawing it every frame");
        return false;
    }
    size_ = size;
    return true;
}

// Two triangles for each rectangle, in screen pixels.
void GlKeptInterface::UploadCover(const std::vector<PixelRect>& cover) {
    std::vector<glm::vec2> corners;
    corners.reserve(cover.size() * 6);
    for (const PixelRect& r : cover) {
        // From min (10, 20) and max (30, 50) come a (10, 20), b (30, 20), c (30, 50) and d (10,
        // 50).
        const glm::vec2 a(r.min);
        const glm::vec2 c(r.max);
        const glm::vec2 b(c.x, a.y);
        const glm::vec2 d(a.x, c.y);
        corners.insert(corners.end(), {a, b, c, a, c, d});
    }
    glBindBuffer(GL_ARRAY_BUFFER, coverBuffer_.Id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(glm::vec2)),
                 corners.data(), GL_STATIC_DRAW);
    coverVertices_ = static_cast<GLsizei>(corners.size());
}

void GlKeptInterface::PutBack(const glm::mat4& screen) const {
    if (coverVertices_ == 0) {
        return;
    }
    program_.Use();
    program_.Set("uMatrix", screen);
    program_.Set("uLayer", texture_unit::kInterface);
    glActiveTexture(GL_TEXTURE0 + texture_unit::kInterface);
    glBindTexture(GL_TEXTURE_2D, color_.Id());
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    // The layer's colour already carries its alpha: (0.5, 0, 0, 0.5) over white gives (1, 0.5,
    // 0.5), and an untouched texel leaves the window as it was.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(coverVao_.Id());
    glDrawArrays(GL_TRIANGLES, 0, coverVertices_);
    SetStandardBlending();
}

}  // namespace pz
