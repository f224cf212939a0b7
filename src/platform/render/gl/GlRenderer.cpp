#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/base/Console.h"
#include "platform/render/Font.h"
#include "platform/render/QualityGovernor.h"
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
    Impl(Font& font, Console& console, QualityPreference preference)
        : console(console),
          software(IsSoftwareRenderer(GlString(GL_RENDERER))),
          preference(preference),
          level(StartLevel(preference, software)),
          uploads(font, console),
          sprites(uploads),
          world(uploads, sprites, console, RenderQuality::For(level).shadowTaps),
          interface(font, uploads, sprites),
          target(console, RenderQuality::For(level)),
          keptWorld(console),
          keptInterface(console) {
        if (preference == QualityPreference::Auto) {
            StartGovernor();
        }
    }

    Console& console;
    bool software;
    QualityPreference preference;
    QualityLevel level;
    std::optional<QualityGovernor> governor;
    GlUploadCache uploads;
    GlSpritePass sprites;
    GlWorldPass world;
    GlInterfacePass interface;
    GlOffscreenTarget target;
    GlKeptWorld keptWorld;
    GlKeptInterface keptInterface;

    glm::ivec2 lastSize{0};
    glm::ivec2 worldSize{0};
    bool reusedWorld = false;
    bool reusedInterface = false;
    bool drewWorld = false;

    static std::string GlString(GLenum name) {
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        return value != nullptr ? value : "?";
    }

    // A software renderer starts where it holds its frame rate in motion.
    static QualityLevel StartLevel(QualityPreference preference, bool software) {
        return PinnedLevel(preference).value_or(software ? QualityLevel::Low : QualityLevel::High);
    }

    // On a GPU the automatic choice is the full picture and stays there.
    void StartGovernor() {
        const QualityLevel start = StartLevel(QualityPreference::Auto, software);
        governor.emplace(start, software ? QualityLevel::Low : QualityLevel::High,
                         QualityLevel::High);
        SetLevel(start);
    }

    void SetPreference(QualityPreference next) {
        if (next == preference) {
            return;
        }
        preference = next;
        if (const std::optional<QualityLevel> pinned = PinnedLevel(next)) {
            governor.reset();
            SetLevel(*pinned);
        } else {
            StartGovernor();
        }
    }

    void SetLevel(QualityLevel next) {
        if (next == level) {
            return;
        }
        level = next;
        const RenderQuality quality = RenderQuality::For(level);
        target.SetQuality(quality);
        world.SetShadowTaps(quality.shadowTaps);
        // The kept world shows another level's picture.
        keptWorld.Drop();
    }

    void Observe(double now, double seconds) {
        if (!governor) {
            return;
        }
        if (const std::optional<QualityLevel> next = governor->Observe(now, seconds, drewWorld)) {
            console.Info("Render quality: " + std::string(QualityName(*next)) + " (" +
                         std::to_string(static_cast<int>(seconds * 1000.0 + 0.5)) +
                         " ms a frame in motion)");
            SetLevel(*next);
        }
    }

    void Draw(const RenderFrame& frame) {
        const glm::ivec2 size{std::max(frame.width, 1), std::max(frame.height, 1)};
        lastSize = size;
        drewWorld = false;

        const GlOffscreenTarget::Target drawInto = target.Prepare(size);
        if (drawInto.remade) {
            keptWorld.Drop();
        }
        worldSize = drawInto.size;
        if (target.Composites()) {
            DrawComposited(frame, size, drawInto);
        } else {
            DrawStraight(frame, size, drawInto);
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

    // Draws the world anew into `framebuffer` at `worldSize` and keeps it for
    // the frames after; false when there is no world to draw, and the window
    // is cleared instead (its meshes may go too).
    bool DrawWorldAnew(const RenderFrame& frame, glm::ivec2 windowSize, GLuint framebuffer,
                       glm::ivec2 worldSize, bool withVignette) {
        if (!world.Prepare(frame)) {
            keptWorld.ForgetFrame();
            world.ClearEmpty(frame, windowSize);
            return false;
        }
        drewWorld = true;
        world.Draw(frame, framebuffer, worldSize, withVignette);
        keptWorld.AfterDrawn(framebuffer, frame, worldSize);
        return true;
    }

    // The full picture: the world at the window's size, resolved into the
    // window, the vignette blended over it before what goes over the world
    // (its overlaid sprites, the particles).
    void DrawStraight(const RenderFrame& frame, glm::ivec2 size,
                      const GlOffscreenTarget::Target& drawInto) {
        // A kept world needs none of the work of drawing one: no lists of
        // meshes, no light to fit.
        reusedWorld = keptWorld.CanReuse(frame, size) && keptWorld.PutBack(0, size, false);
        if (reusedWorld) {
            // What goes over the world goes over the kept one in the window itself.
            glViewport(0, 0, size.x, size.y);
            world.DrawOverWorld(frame, keptWorld.DepthTexture());
            return;
        }
        if (!DrawWorldAnew(frame, size, drawInto.framebuffer, size, true)) {
            return;
        }
        world.DrawOverWorld(frame, 0);
        target.Present(size, frame.vignetteIntensity, false);
    }

    // The cheaper levels: the world at its own size, brought into the
    // window by the present pass (which scales, smooths and darkens the
    // edges); what goes over the world over it in the window, as over the
    // full picture.
    // A kept world is put back as the window picture it was presented as.
    void DrawComposited(const RenderFrame& frame, glm::ivec2 size,
                        const GlOffscreenTarget::Target& drawInto) {
        if (target.Samples() > 0) {
            DrawCompositedMultisampled(frame, size, drawInto);
            return;
        }
        reusedWorld = keptWorld.CanReuse(frame, drawInto.size);
        if (reusedWorld && !target.PutBackPresented(size)) {
            reusedWorld = keptWorld.PutBack(drawInto.framebuffer, drawInto.size, false);
            if (reusedWorld) {
                target.Present(size, frame.vignetteIntensity, true);
                target.KeepPresented(size);
            }
        }
        GLuint depth = keptWorld.DepthTexture();
        if (!reusedWorld) {
            target.ForgetPresented();
            if (!DrawWorldAnew(frame, size, drawInto.framebuffer, drawInto.size, false)) {
                return;
            }
            target.Present(size, frame.vignetteIntensity, false);
            depth = target.DepthTexture();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, size.x, size.y);
        world.DrawOverWorld(frame, depth, target.Scale());
    }

    // Multisampled at the world's size (a driver that grants the samples
    // asked): what goes over the world goes into the resolved picture before it is
    // presented, tested against the kept depth over a kept world.
    void DrawCompositedMultisampled(const RenderFrame& frame, glm::ivec2 size,
                                    const GlOffscreenTarget::Target& drawInto) {
        const GLuint resolved = target.ResolvedFramebuffer();
        reusedWorld = keptWorld.CanReuse(frame, drawInto.size) &&
                      keptWorld.PutBack(resolved, drawInto.size, false);
        if (reusedWorld) {
            glBindFramebuffer(GL_FRAMEBUFFER, resolved);
            glViewport(0, 0, drawInto.size.x, drawInto.size.y);
            world.DrawOverWorld(frame, keptWorld.DepthTexture());
            target.Present(size, frame.vignetteIntensity, true);
            return;
        }
        if (!DrawWorldAnew(frame, size, drawInto.framebuffer, drawInto.size, false)) {
            return;
        }
        world.DrawOverWorld(frame, 0);
        target.Present(size, frame.vignetteIntensity, false);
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

GlRenderer::GlRenderer(Font& font, Console& console, QualityPreference preference)
    : impl_(std::make_unique<Impl>(font, console, preference)) {}

GlRenderer::~GlRenderer() = default;

void GlRenderer::Draw(const RenderFrame& frame) {
    impl_->Draw(frame);
}

Image GlRenderer::ReadPixels() {
    return impl_->ReadPixels();
}

void GlRenderer::SetQualityPreference(QualityPreference preference) {
    impl_->SetPreference(preference);
}

void GlRenderer::UseRenderQuality(const RenderQuality& quality) {
    impl_->governor.reset();
    impl_->target.SetQuality(quality);
    impl_->world.SetShadowTaps(quality.shadowTaps);
    impl_->keptWorld.Drop();
}

QualityPreference GlRenderer::GetQualityPreference() const {
    return impl_->preference;
}

QualityLevel GlRenderer::ActiveQuality() const {
    return impl_->level;
}

const RenderQuality& GlRenderer::ActiveRenderQuality() const {
    return impl_->target.Quality();
}

void GlRenderer::ObserveFrameTime(double now, double seconds) {
    impl_->Observe(now, seconds);
}

std::string GlRenderer::Description() const {
    return "OpenGL " + Impl::GlString(GL_VERSION) + " on " + Impl::GlString(GL_RENDERER);
}

glm::ivec2 GlRenderer::WorldSize() const {
    return impl_->worldSize;
}

bool GlRenderer::DrewShadowMap() const {
    return impl_->drewWorld && impl_->world.DrewShadowMap();
}

ShadowMapWork GlRenderer::LastShadowWork() const {
    return DrewShadowMap() ? impl_->world.LastShadowWork() : ShadowMapWork{};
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
