#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/base/Console.h"
#include "platform/render/Font.h"
#include "platform/render/gl/GlInterfacePass.h"
#include "platform/render/gl/GlKeptInterface.h"
#include "platform/render/gl/GlKeptWorld.h"
#include "platform/render/gl/GlOffscreenTarget.h"
#include "platform/render/gl/GlSpritePass.h"
#include "platform/render/gl/GlState.h"
#include "platform/render/gl/GlUploadCache.h"
#include "platform/render/gl/GlWorldPass.h"

namespace pz {

// Puts the passes together into frames: which world is drawn anew and
// which is put back, the same for the interface, and where each goes.
struct GlRenderer::Impl {
    Impl(Font& font, Console& console, int samples)
        : uploads(font, console),
          sprites(uploads),
          world(uploads, sprites, console),
          interface(font, uploads, sprites),
          target(console, samples),
          keptWorld(console),
          keptInterface(console) {}

    GlUploadCache uploads;
    GlSpritePass sprites;
    GlWorldPass world;
    GlInterfacePass interface;
    GlOffscreenTarget target;
    GlKeptWorld keptWorld;
    GlKeptInterface keptInterface;

    glm::ivec2 lastSize{0};
    bool reusedWorld = false;
    bool reusedInterface = false;

    void Draw(const RenderFrame& frame) {
        const glm::ivec2 size{std::max(frame.width, 1), std::max(frame.height, 1)};
        lastSize = size;

        // A kept world needs none of the work of drawing one: no lists of
        // meshes, no light to fit.
        reusedWorld = keptWorld.CanReuse(frame, size) && keptWorld.PutBack(size);
        if (reusedWorld) {
            // The particles go over the kept world in the window itself.
            glViewport(0, 0, size.x, size.y);
            world.DrawParticles(frame, keptWorld.DepthTexture());
        } else {
            DrawWorld(frame, size);
        }

        // The screen's own layer goes over the resolved world, so that a
        // kept world is never painted over; its shapes smooth their own edges.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, size.x, size.y);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        SetStandardBlending();

        DrawInterface(frame, size);
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);
        uploads.DropDead();
    }

    // The world drawn anew, with its vignette and particles, into the
    // window's picture.
    void DrawWorld(const RenderFrame& frame, glm::ivec2 size) {
        if (!world.Prepare(frame)) {
            // The world is gone: its meshes may go too.
            keptWorld.ForgetFrame();
            world.ClearEmpty(frame, size);
            return;
        }
        const GlOffscreenTarget::Target drawInto = target.Prepare(size);
        if (drawInto.remade) {
            keptWorld.Drop();
        }
        world.Draw(frame, drawInto.framebuffer);
        keptWorld.AfterDrawn(drawInto.framebuffer, frame, size);
        world.DrawParticles(frame, 0);
        GlOffscreenTarget::Present(drawInto.framebuffer, size);
    }

    // Into the window, whose picture is already there: straight from the
    // items, or from the kept layer while the interface stays the same.
    void DrawInterface(const RenderFrame& frame, glm::ivec2 size) {
        const glm::mat4 screen = glm::ortho(0.0f, static_cast<float>(size.x),
                                            static_cast<float>(size.y), 0.0f, -1.0f, 1.0f);
        reusedInterface = false;
        if (frame.ui.empty()) {
            keptInterface.Forget();
            return;
        }
        switch (keptInterface.PlanFor(frame, size)) {
            case GlKeptInterface::Plan::PutBack:
                keptInterface.PutBack(screen);
                reusedInterface = true;
                break;
            case GlKeptInterface::Plan::DrawAndKeep:
                keptInterface.BeginKeeping();
                interface.Draw(frame, screen);
                keptInterface.EndKeeping(interface.DrawnBounds(), size);
                keptInterface.PutBack(screen);
                break;
            case GlKeptInterface::Plan::Draw:
                interface.Draw(frame, screen);
                break;
        }
    }

    Image ReadPixels() const {
        Image image;
        if (lastSize.x <= 0 || lastSize.y <= 0) {
            return image;
        }
        image.width = lastSize.x;
        image.height = lastSize.y;
        const std::size_t row = static_cast<std::size_t>(lastSize.x) * 4;
        std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(lastSize.y));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, lastSize.x, lastSize.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        image.rgba.resize(bottomUp.size());
        for (int y = 0; y < lastSize.y; ++y) {
            std::copy_n(bottomUp.begin() + static_cast<long>(row * static_cast<std::size_t>(y)),
                        row,
                        image.rgba.begin() +
                            static_cast<long>(row * static_cast<std::size_t>(lastSize.y - 1 - y)));
        }
        // The screen is opaque whatever alpha the blending left behind.
        for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
            image.rgba[i] = 255;
        }
        return image;
    }
};

GlRenderer::GlRenderer(Font& font, Console& console, int msaaSamples)
    : impl_(std::make_unique<Impl>(font, console, msaaSamples)) {}

GlRenderer::~GlRenderer() = default;

void GlRenderer::Draw(const RenderFrame& frame) {
    impl_->Draw(frame);
}

Image GlRenderer::ReadPixels() {
    return impl_->ReadPixels();
}

std::string GlRenderer::Description() const {
    const auto text = [](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        return std::string(value != nullptr ? value : "?");
    };
    return "OpenGL " + text(GL_VERSION) + " on " + text(GL_RENDERER);
}

std::size_t GlRenderer::CachedMeshCount() const {
    return impl_->uploads.MeshCount();
}

std::size_t GlRenderer::CachedImageCount() const {
    return impl_->uploads.ImageCount();
}

bool GlRenderer::ReusedWorld() const {
    return impl_->reusedWorld;
}

bool GlRenderer::ReusedInterface() const {
    return impl_->reusedInterface;
}

int GlRenderer::MsaaSamples() const {
    if (impl_->target.Samples() > 0) {
        return impl_->target.Samples();
    }
    GLint samples = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_SAMPLES, &samples);
    return samples;
}

}  // namespace pz
