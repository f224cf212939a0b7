/*
 * Draws the world in steps that share the lists made by Prepare(). Prepare() uploads and sorts the
 * meshes and fits the light; Draw() then renders the shadow map, clears the target and lays opaque
 * meshes, sprites, blended meshes and vignette over each other. DrawOverWorld() adds the remaining
 * sprites and the particles to the bound framebuffer. The lists point into the frame and the
 * upload cache, so the same frame must stay alive and unchanged from Prepare() to Draw(), and
 * Draw() must follow only a Prepare() that returned true.
 */
#include "platform/render/gl/GlWorldPass.h"

#include <algorithm>
#include <optional>

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/render/gl/GlShaderSources.h"
#include "platform/render/gl/GlSpritePass.h"
#include "platform/render/gl/GlState.h"
#include "platform/render/gl/GlUploadCache.h"

namespace pz {

GlWorldPass::GlWorldPass(GlUploadCache& uploads, GlSpritePass& sprites, Console& console,
                         int shadowTaps)
    : uploads_(uploads),
      sprites_(sprites),
      console_(console),
      shadowMap_(console),
      depthProgram_(shaders::kDepthVertex, shaders::kDepthFragment, "shadow"),
      particleProgram_(shaders::kParticleVertex, shaders::kParticleFragment, "particle"),
      vignetteProgram_(shaders::kVignetteVertex, shaders::kVignetteFragment, "vignette"),
      particleVao_(GlVertexArray::Make()),
      particleInstances_(GlBuffer::Make()),
      emptyVao_(GlVertexArray::Make()) {
    glBindVertexArray(particleVao_.Id());
    // An attribute pointer remembers the buffer bound when it is set, so the corners are bound for
    // attribute 0 and the instances for 1 and 2. Refilling the instance buffer later keeps its
    // name, and with it this setup.
    glBindBuffer(GL_ARRAY_BUFFER, sprites_.QuadCorners().Id());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances_.Id());
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
    // Advances once per instance rather than per vertex, so all four corners of a quad share one
    // particle's centre and size; the colour below does likewise.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<const void*>(offsetof(ParticleInstance, color)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    SetShadowTaps(shadowTaps);
}

// Everything up to 1 chooses the single lookup and everything above it four, so 2 also gives 4. A
// program once built is kept, which makes switching back cheap.
void GlWorldPass::SetShadowTaps(int taps) {
    shadowVariant_ = taps <= 1 ? 1 : 0;
    std::optional<GlProgram>& program = meshPrograms_[shadowVariant_];
    if (!program) {
        const std::string fragment =
            GlProgram::WithDefines(shaders::kMeshFragment, taps <= 1 ? "#define SHADOW_TAPS 1\n"
                                                                     : "#define SHADOW_TAPS 4\n");
        program.emplace(shaders::kMeshVertex, fragment.c_str(), "mesh");
    }
}

bool GlWorldPass::Prepare(const RenderFrame& frame) {
    opaque_.clear();
    blended_.clear();
    all_.clear();
    const glm::mat4 viewProjection = frame.projection * frame.view;
    for (const MeshDraw& draw : frame.meshes) {
        // Skipped before the upload and before all_, so a fully faded mesh casts no shadow either.
        if (draw.tint.a <= 0.0f) {
            continue;
        }
        const MeshUpload* upload = uploads_.UploadedMesh(draw.mesh);
        if (upload == nullptr) {
            continue;
        }
        // Column 3 of the model matrix is the object's origin in the world. The squared length
        // sorts the same as the true one, without a root.
        const glm::vec3 d = glm::vec3(draw.model[3]) - frame.cameraPosition;
        const glm::vec4 centre = frame.view * draw.model * glm::vec4(upload->bounds.Centre(), 1.0f);
        // The camera looks down negative z in view space, so a centre at z = -5 has depth 5.
        const MeshItem item{&draw, upload, glm::dot(d, d), -centre.z};
        // Added before the view test, because a mesh outside the view can still throw a shadow
        // into it.
        all_.push_back(item);
        if (InView(viewProjection, draw.model, upload->bounds)) {
            (draw.tint.a < 1.0f ? blended_ : opaque_).push_back(item);
        }
    }
    // all_ is not asked: casters out of view have nothing visible to fall on. Leaving here skips
    // FitShadows(), so the shadow state is still that of an earlier frame.
    if (opaque_.empty() && blended_.empty() && frame.worldSprites.empty() &&
        frame.particles.empty()) {
        return false;
    }
    // Near to far: what is hidden fails the depth test before it is shaded.
    std::sort(opaque_.begin(), opaque_.end(),
              [](const MeshItem& a, const MeshItem& b) { return a.depth < b.depth; });
    // Blending depends on order, so each mesh must find the farther ones already in the target.
    std::sort(blended_.begin(), blended_.end(),
              [](const MeshItem& a, const MeshItem& b) { return a.distance > b.distance; });
    FitShadows(frame);
    return true;
}

// Leaves shadows_ false and the light at its defaults unless a fit is found, so nothing of the
// previous frame's light carries over.
void GlWorldPass::FitShadows(const RenderFrame& frame) {
    shadows_ = false;
    light_ = LightFit{};
    if (!frame.shadowsEnabled || !shadowMap_.Usable()) {
        return;
    }
    placed_.clear();
    for (const MeshItem& item : all_) {
        // Meshes that cast no shadow are passed too, marked as such.
        placed_.push_back({item.draw->model, item.upload->bounds, CastsShadow(*item.draw)});
    }
    const std::optional<LightFit> fit =
        FitLight(frame.lightDirection, placed_, GlShadowMap::kTexels);
    if (fit) {
        shadows_ = true;
        light_ = *fit;
    }
}

void GlWorldPass::Draw(const RenderFrame& frame, GLuint target, glm::ivec2 size,
                       bool withVignette) {
    // Every mesh is closed and wound counter-clockwise seen from outside
    // (MeshBuilder), so faces turned away are always hidden behind the
    // mesh's own front: skipping them halves what the passes rasterise
    // and leaves the shadow map's nearest depths as they were.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    drewShadowMap_ = false;
    if (shadows_) {
        // Comes before the target is cleared, since it changes the framebuffer and the viewport;
        // ClearTarget() sets both again.
        ShadowPass();
    }

    ClearTarget(target, size, frame.clearColor);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);

    glDisable(GL_BLEND);
    if (!opaque_.empty()) {
        // Sets the program and the uniforms all meshes share, once for the batch; DrawLitMesh()
        // adds only what differs per mesh.
        BeginMeshes(frame);
        for (const MeshItem& item : opaque_) {
            DrawLitMesh(item);
        }
    }

    // Sprites are flat quads seen from either side.
    glDisable(GL_CULL_FACE);
    SetStandardBlending();
    sprites_.DrawWorldSprites(frame);

    // Sets no blend function itself and relies on the blending turned on above.
    DrawBlended(frame);
    if (withVignette) {
        DrawVignette(frame.vignetteIntensity);
    }
}

// Brings the shadow map up to date with as little drawing as the plan allows: none if it still
// holds, otherwise the kept casters copied from their own map and the moving ones drawn on top.
void GlWorldPass::ShadowPass() {
    casters_.clear();
    casterItems_.clear();
    for (const MeshItem& item : all_) {
        if (CastsShadow(*item.draw)) {
            casters_.push_back(ShadowCasterPlan::Of(*item.draw));
            // Same index as in casters_ and so in plan.kept. The pointers lead into all_, which
            // must not grow while they are in use.
            casterItems_.push_back(&item);
        }
    }
    const ShadowCasterPlan::Plan plan = casterPlan_.PlanFor(casters_, light_.viewProjection);
    shadowWork_ = ShadowMapWork{};
    // The shadow map still has the right depths from an earlier frame, so the lit meshes can read
    // it as it is.
    if (plan.holds) {
        return;
    }
    drewShadowMap_ = true;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, by 1.5 times the surface's slope plus 2 of the
    // smallest depth steps, so that lit surfaces do not shadow themselves in stripes.
    glPolygonOffset(1.5f, 2.0f);
    depthProgram_.Use();
    glViewport(0, 0, GlShadowMap::kTexels, GlShadowMap::kTexels);
    // The order of the test matters: KeptMap() creates the second map on demand, so it is asked
    // only when some caster can be kept.
    const bool fromKept = plan.AnyKept() && KeptMap() != nullptr;
    // When the plan asks for no redraw, the kept map's depths from an earlier frame are copied as
    // they stand.
    if (fromKept && plan.redrawKept) {
        glBindFramebuffer(GL_FRAMEBUFFER, KeptMap()->Framebuffer());
        glClear(GL_DEPTH_BUFFER_BIT);
        shadowWork_.keptRedrawn = true;
        shadowWork_.keptCasters = DrawCasters(plan.kept, Casters::Kept);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowMap_.Framebuffer());
    if (fromKept) {
        // The same format and size: the kept depths, bit for bit.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, KeptMap()->Framebuffer());
        // Covers the whole map, which is why this path needs no clear. Moving casters are then
        // depth-tested against the copied depths, as if all had been drawn together.
        glBlitFramebuffer(0, 0, GlShadowMap::kTexels, GlShadowMap::kTexels, 0, 0,
                          GlShadowMap::kTexels, GlShadowMap::kTexels, GL_DEPTH_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowMap_.Framebuffer());
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // Without a kept map every caster is drawn here.
    shadowWork_.drawnCasters = DrawCasters(plan.kept, fromKept ? Casters::Moving : Casters::All);
    // Left on, it would shift the depths of the world's own filled triangles as well.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Into the bound map; how many were drawn.
int GlWorldPass::DrawCasters(const std::vector<bool>& kept, Casters which) {
    int drawn = 0;
    for (std::size_t i = 0; i < casterItems_.size(); ++i) {
        // A caster without an entry in the list counts as moving, so it is drawn rather than lost.
        const bool isKept = i < kept.size() && kept[i];
        if ((which == Casters::Kept && !isKept) || (which == Casters::Moving && isKept)) {
            continue;
        }
        const MeshItem& item = *casterItems_[i];
        // Takes the vertices from the mesh's own space through the world into the light's clip
        // space.
        depthProgram_.Set("uLightModel", light_.viewProjection * item.draw->model);
        item.upload->Draw();
        ++drawn;
    }
    return drawn;
}

// A map that turned out unusable is not tried again; ShadowPass() then draws every caster straight
// into the main map.
const GlShadowMap* GlWorldPass::KeptMap() {
    if (!keptMap_) {
        keptMap_.emplace(console_);
    }
    return keptMap_->Usable() ? &*keptMap_ : nullptr;
}

void GlWorldPass::BeginMeshes(const RenderFrame& frame) const {
    MeshProgram().Use();
    MeshProgram().Set("uViewProjection", frame.projection * frame.view);
    glm::vec3 toLight = -frame.lightDirection;
    // The light direction points away from the light, hence the negation above. Normalising a zero
    // vector would give NaN, so a direction of (0, 0, 0) lights from straight above.
    toLight = glm::dot(toLight, toLight) > 1e-8f ? glm::normalize(toLight) : glm::vec3(0, 1, 0);
    MeshProgram().Set("uToLight", toLight);
    MeshProgram().Set("uLightColor", frame.lightColor);
    MeshProgram().Set("uAmbient", frame.ambientColor);
    SetFog(MeshProgram(), frame);
    // Without shadows the light's matrix and texel size are still set, from the default LightFit,
    // and this flag tells the shader of it.
    MeshProgram().Set("uShadows", shadows_ ? 1 : 0);
    MeshProgram().Set("uLightViewProjection", light_.viewProjection);
    MeshProgram().Set("uShadowTexel", light_.texelWorld);
    MeshProgram().Set("uShadowMap", texture_unit::kShadowMap);
    glActiveTexture(GL_TEXTURE0 + texture_unit::kShadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap_.Texture());
    glActiveTexture(GL_TEXTURE0);
}

void GlWorldPass::DrawLitMesh(const MeshItem& item) const {
    MeshProgram().Set("uModel", item.draw->model);
    // Keeps normals at right angles to surfaces under uneven scaling. Scaled by (2, 1, 1), the
    // normal (1, 1, 0) becomes (0.5, 1, 0), still perpendicular to the edge (1, -1, 0) stretched
    // to (2, -1, 0).
    MeshProgram().Set("uNormalMatrix", glm::inverseTranspose(glm::mat3(item.draw->model)));
    MeshProgram().Set("uTint", item.draw->tint);
    item.upload->Draw();
}

void GlWorldPass::DrawBlended(const RenderFrame& frame) const {
    if (blended_.empty()) {
        return;
    }
    glEnable(GL_CULL_FACE);
    // Set up anew, because the sprites drawn in between use programs of their own.
    BeginMeshes(frame);
    // Depth first, then colour where that depth won: a fading object
    // shows only its front faces, like a ghost of itself.
    for (const MeshItem& item : blended_) {
        // The second draw lands on the very depths the first one wrote and passes only because the
        // depth test is GL_LEQUAL. Both are done per mesh, not in two rounds, so a nearer mesh's
        // depth cannot hide a farther one before its colour is blended in.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        DrawLitMesh(item);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        DrawLitMesh(item);
    }
    glDisable(GL_CULL_FACE);
}

// Over the world, under the particles and the interface.
void GlWorldPass::DrawVignette(float intensity) const {
    // Written as a negation so that NaN is turned away along with zero and negative values.
    if (!(intensity > 0.0f)) {
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    SetStandardBlending();
    vignetteProgram_.Use();
    vignetteProgram_.Set("uIntensity", std::min(intensity, 1.0f));
    // The draw uses no vertex attributes, but a core profile context still demands a bound vertex
    // array.
    glBindVertexArray(emptyVao_.Id());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The mask also governs clears, so it is not left shut for whoever clears depth next.
    glDepthMask(GL_TRUE);
}

// Binds `target`, covers `size` and clears colour (opaque sky) and depth,
// every mask open so that nothing a pass left set keeps the clear out.
void GlWorldPass::ClearTarget(GLuint target, glm::ivec2 size, glm::vec4 sky) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, size.x, size.y);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The sky's own alpha is ignored.
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Nothing to smooth: the sky's colour goes straight into the window.
void GlWorldPass::ClearEmpty(const RenderFrame& frame, glm::ivec2 size) const {
    ClearTarget(0, size, frame.clearColor);
    DrawVignette(frame.vignetteIntensity);
}

// Expects the framebuffer and viewport to be set by the caller. A keptDepth of 0 means the depth
// test runs against that framebuffer's own depth.
void GlWorldPass::DrawOverWorld(const RenderFrame& frame, GLuint keptDepth, glm::vec2 depthScale) {
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    SetStandardBlending();
    const bool overKeptWorld = keptDepth != 0;
    if (overKeptWorld) {
        glActiveTexture(GL_TEXTURE0 + texture_unit::kSceneDepth);
        glBindTexture(GL_TEXTURE_2D, keptDepth);
    }
    // Back to unit 0, where images are bound.
    glActiveTexture(GL_TEXTURE0);
    // The sprites lie on surfaces; the particles float over them.
    sprites_.DrawSpritesOverWorld(frame, overKeptWorld, depthScale);
    DrawParticles(frame, overKeptWorld, depthScale);
}

void GlWorldPass::DrawParticles(const RenderFrame& frame, bool overKeptWorld,
                                glm::vec2 depthScale) {
    // Over a kept world the depth test is the kept depth's, in the shader;
    // otherwise the target's own.
    if (overKeptWorld) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
    }
    if (frame.particles.empty()) {
        return;
    }
    // Far to near, so overlapping puffs blend the right way round.
    particleOrder_.clear();
    for (std::size_t i = 0; i < frame.particles.size(); ++i) {
        const glm::vec3 d = frame.particles[i].position - frame.cameraPosition;
        // The index travels with the distance, so the sort moves small pairs instead of whole
        // particles.
        particleOrder_.emplace_back(glm::dot(d, d), i);
    }
    std::sort(particleOrder_.begin(), particleOrder_.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    particleData_.clear();
    for (const auto& [distance, i] : particleOrder_) {
        const ParticleDraw& p = frame.particles[i];
        // The size rides in the fourth component, matching attribute 1 of the particle vertex
        // array.
        particleData_.push_back({glm::vec4(p.position, p.size), p.color});
    }
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances_.Id());
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(particleData_.size() * sizeof(ParticleInstance)),
                 particleData_.data(), GL_STREAM_DRAW);
    particleProgram_.Use();
    particleProgram_.Set("uViewProjection", frame.projection * frame.view);
    // The camera's right and up axes are the rows of the view rotation.
    const glm::mat4& v = frame.view;
    // glm stores columns first, so v[0][0], v[1][0], v[2][0] run along the first row. With these
    // axes the quads face the camera.
    particleProgram_.Set("uRight", glm::vec3(v[0][0], v[1][0], v[2][0]));
    particleProgram_.Set("uUp", glm::vec3(v[0][1], v[1][1], v[2][1]));
    SetFog(particleProgram_, frame);
    particleProgram_.Set("uSceneDepthTest", overKeptWorld ? 1 : 0);
    particleProgram_.Set("uSceneDepth", texture_unit::kSceneDepth);
    particleProgram_.Set("uSceneScale", depthScale);
    // Particles are tested but write no depth; otherwise the clear corners of one quad could cut
    // holes into those drawn after it.
    glDepthMask(GL_FALSE);
    glBindVertexArray(particleVao_.Id());
    // Four corners as a strip make the two triangles of a quad, repeated for each particle in the
    // sorted order.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particleData_.size()));
    glDepthMask(GL_TRUE);
}

}  // namespace pz
