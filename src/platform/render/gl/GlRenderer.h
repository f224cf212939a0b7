#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/render/Renderer.h"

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
class GlRenderer final : public Renderer {
  public:
    // The window's GL context must be current. `font` must outlive the renderer.
    // Without a multisampled window the frame is drawn offscreen with
    // `msaaSamples` (0 or 1: none) and resolved into the window.
    // Throws std::runtime_error when a shader does not build.
    GlRenderer(Font& font, Console& console, int msaaSamples = 4);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void Draw(const RenderFrame& frame) override;
    Image ReadPixels() override;

    // "OpenGL <version> on <renderer>", for the log.
    std::string Description() const;
    std::size_t CachedMeshCount() const;
    std::size_t CachedImageCount() const;
    // Samples per pixel actually in use, 0 without multisampling.
    int MsaaSamples() const;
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
