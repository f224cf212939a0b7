#pragma once

#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"
#include "platform/render/gl/GlObjects.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/InterfaceLayerKey.h"
#include "platform/render/gl/ScreenCover.h"

namespace pz {

class Console;

// The interface of the last frames, kept as the world is: drawn into a
// layer of its own once two frames in a row show the same, and put back
// through rectangles that cover exactly what it drew, each pixel once.
class GlKeptInterface {
  public:
    // Throws std::runtime_error when its shaders do not build.
    explicit GlKeptInterface(Console& console);

    enum class Plan {
        PutBack,      // the kept layer shows the frame's interface
        DrawAndKeep,  // the second frame alike: drawn into the layer, then put back
        Draw,         // straight into the window
    };
    // What to do with a frame's interface, which it remembers for the next.
    Plan PlanFor(const RenderFrame& frame, glm::ivec2 size);
    void Forget();

    // Around the items drawn for Plan::DrawAndKeep: into the layer from
    // transparent, with the same blending (which leaves its colour
    // premultiplied); `drawn` holds what each item covered.
    void BeginKeeping();
    void EndKeeping(const std::vector<PixelRect>& drawn, glm::ivec2 size);

    // Into the window, over what is there; `screen` maps pixels to clip space.
    void PutBack(const glm::mat4& screen) const;

  private:
    bool MakeFramebuffer(glm::ivec2 size);
    void UploadCover(const std::vector<PixelRect>& cover);

    Console& console_;
    GlProgram program_;
    InterfaceLayerKey key_;
    bool kept_ = false;
    bool failed_ = false;
    GlFramebuffer framebuffer_;
    GlTexture color_;  // premultiplied, read on texture_unit::kInterface
    glm::ivec2 size_{0};
    GlVertexArray coverVao_;
    GlBuffer coverBuffer_;
    GLsizei coverVertices_ = 0;
};

}  // namespace pz
