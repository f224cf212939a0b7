#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"
#include "platform/render/gl/GlObjects.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlShadowMap.h"
#include "platform/render/gl/ShadowCasterPlan.h"
#include "platform/render/gl/ViewMath.h"

namespace pz {

class Console;
class GlSpritePass;
class GlUploadCache;
struct MeshUpload;

// The world of a frame: the shadow map of the directional light (drawn
// again only when the light or a caster moved, and then only the casters
// that moved over a kept map of the rest), the opaque meshes near to
// far, the world sprites, the see-through meshes far to near, the vignette
// (unless the present pass draws it), and the particles over them.
class GlWorldPass {
  public:
    // Throws std::runtime_error when its shaders do not build. `shadowTaps`
    // as in SetShadowTaps().
    GlWorldPass(GlUploadCache& uploads, GlSpritePass& sprites, Console& console, int shadowTaps);

    // Shadow lookups per shaded sample, 4 or 1: the lit meshes' program is
    // built for each count on its first use.
    void SetShadowTaps(int taps);

    // Uploads and sorts the frame's meshes into what is drawn; false when
    // the frame shows no world at all.
    bool Prepare(const RenderFrame& frame);
    // The prepared world up to the vignette (included `withVignette`), into
    // `target` (0: the window) of `size`.
    void Draw(const RenderFrame& frame, GLuint target, glm::ivec2 size, bool withVignette);
    // Whether the last Draw() drew the shadow map anew.
    bool DrewShadowMap() const { return drewShadowMap_; }
    // What drawing it took.
    const ShadowMapWork& LastShadowWork() const { return shadowWork_; }
    // The sky's colour and the vignette straight into the window.
    void ClearEmpty(const RenderFrame& frame, glm::ivec2 size) const;
    // The sprites drawn over the world, then the particles, over whatever
    // world the bound framebuffer holds: tested against its own depth, or,
    // with `keptDepth`, against that texture's, `depthScale` of its texels
    // to a pixel.
    void DrawOverWorld(const RenderFrame& frame, GLuint keptDepth,
                       glm::vec2 depthScale = glm::vec2(1.0f));

  private:
    // The scene's depth, when `overKeptWorld`, bound on texture_unit::kSceneDepth.
    void DrawParticles(const RenderFrame& frame, bool overKeptWorld, glm::vec2 depthScale);
    struct MeshItem {
        const MeshDraw* draw;
        const MeshUpload* upload;
        float distance;  // squared, from the camera to the object's origin
        float depth;     // of the bounds' centre along the view direction
    };

    void FitShadows(const RenderFrame& frame);
    static void ClearTarget(GLuint target, glm::ivec2 size, glm::vec4 sky);
    void ShadowPass();
    enum class Casters { Kept, Moving, All };
    int DrawCasters(const std::vector<bool>& kept, Casters which);
    // Made on first use; null when its framebuffer is not complete.
    const GlShadowMap* KeptMap();
    const GlProgram& MeshProgram() const { return *meshPrograms_[shadowVariant_]; }
    void BeginMeshes(const RenderFrame& frame) const;
    void DrawLitMesh(const MeshItem& item) const;
    void DrawBlended(const RenderFrame& frame) const;
    void DrawVignette(float intensity) const;

    GlUploadCache& uploads_;
    GlSpritePass& sprites_;
    Console& console_;
    GlShadowMap shadowMap_;
    std::optional<GlShadowMap> keptMap_;                    // of the casters that stood still
    std::array<std::optional<GlProgram>, 2> meshPrograms_;  // 4 lookups, 1
    std::size_t shadowVariant_ = 0;
    GlProgram depthProgram_;
    GlProgram particleProgram_;
    GlProgram vignetteProgram_;
    GlVertexArray particleVao_;
    GlBuffer particleInstances_;
    GlVertexArray emptyVao_;

    // Of the prepared frame.
    std::vector<MeshItem> opaque_;
    std::vector<MeshItem> blended_;
    std::vector<MeshItem> all_;  // casters off screen still throw their shadows into it
    std::vector<PlacedBounds> placed_;
    bool shadows_ = false;
    LightFit light_;

    // What the shadow maps hold, and this frame's casters.
    ShadowCasterPlan casterPlan_;
    std::vector<ShadowCasterPlan::Caster> casters_;
    std::vector<const MeshItem*> casterItems_;
    bool drewShadowMap_ = false;
    ShadowMapWork shadowWork_;

    struct ParticleInstance {
        glm::vec4 centerSize;
        glm::vec4 color;
    };
    std::vector<ParticleInstance> particleData_;
    std::vector<std::pair<float, std::size_t>> particleOrder_;
};

}  // namespace pz
