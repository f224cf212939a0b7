#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "platform/render/RenderQuality.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/ShadowCasterPlan.h"

namespace pz {

class Console;
class Font;

// Draws frames with OpenGL 3.3 core. Per frame, in this order: a shadow map
// of the directional light, opaque meshes, world sprites, see-through meshes
// (far to near), particles, the vignette, then the interface items in list
// order. Lighting is ambient × a sky/ground hemisphere term plus the
// directional light with its shadow; fog is linear in the distance to the
// camera. World sprites with an image show its top row at local -z; interface
// rotation turns counter-clockwise on screen.
//
// Meshes and images are uploaded on first sight and cached by address; a
// cached upload whose owner has died is dropped or replaced, never reused.
//
// How much each frame costs is its quality level (RenderQuality): pinned,
// or chosen automatically, starting at low on a software renderer and at
// high on a GPU, and on a software renderer moved by a QualityGovernor fed
// the frame times the caller measures.
class GlRenderer final : public Renderer {
  public:
    // The window's GL context must be current. `font` must outlive the renderer.
    // Throws std::runtime_error when a shader does not build.
    GlRenderer(Font& font, Console& console,
               QualityPreference preference = QualityPreference::High);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void Draw(const RenderFrame& frame) override;
    Image ReadPixels() override;

    // A pinned level from the next frame on, or the automatic choice. The
    // next frame is drawn anew at the new level, never from a kept world.
    void SetQualityPreference(QualityPreference preference);
    QualityPreference GetQualityPreference() const;
    // A picture outside the levels, for yardsticks such as the floor
    // benchmark (full size, no multisampling); the automatic choice stops.
    void UseRenderQuality(const RenderQuality& quality);
    // The level the frames are drawn at.
    QualityLevel ActiveQuality() const;
    // What that level draws here (it may smooth instead of multisampling
    // when the driver grants more samples than it asked for).
    const RenderQuality& ActiveRenderQuality() const;
    // The last drawn frame, shown at `now` (seconds on a steady clock), took
    // `seconds` to draw and show; the automatic choice learns from it.
    void ObserveFrameTime(double now, double seconds);

    // "OpenGL <version> on <renderer>", for the log.
    std::string Description() const;
    std::size_t CachedMeshCount() const;
    std::size_t CachedImageCount() const;
    // Samples per pixel actually in use, 0 without multisampling.
    int MsaaSamples() const;
    // Pixels of the world's own picture in the last frame (the window's
    // size at the full picture).
    glm::ivec2 WorldSize() const;
    // Whether the last frame drew the shadow map anew, and what it took.
    bool DrewShadowMap() const;
    ShadowMapWork LastShadowWork() const;
    // Whether the last frame drawn put back the world kept from the frames
    // before it instead of drawing it again.
    bool ReusedWorld() const;
    // Whether the last frame put back the interface kept from the frames
    // before instead of drawing its items.
    bool ReusedInterface() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pz
