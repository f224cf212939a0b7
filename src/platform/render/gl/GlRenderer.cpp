#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/base/Console.h"
#include "platform/render/Font.h"
#include "platform/render/gl/GlObjects.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlShaderSources.h"
#include "platform/render/gl/InterfaceLayerKey.h"
#include "platform/render/gl/ScreenCover.h"
#include "platform/render/gl/ViewMath.h"
#include "platform/render/gl/WorldLayerKey.h"

namespace pz {

namespace {

constexpr int kShadowMapSize = 1024;
// The texture unit the kept world's depth is read from by the particles
// (0 is the images', 1 the shadow map's).
constexpr int kSceneDepthUnit = 2;
// The unit the kept interface is read from when it is put back.
constexpr int kInterfaceUnit = 3;

// ---------------------------------------------------------------- geometry

struct MeshUpload {
    std::weak_ptr<const MeshData> owner;
    GlVertexArray vao;
    GlBuffer vertices;
    GlBuffer indices;
    GLsizei count = 0;
    bool indexed = false;
    Bounds bounds;
};

struct ImageUpload {
    std::weak_ptr<const Image> owner;
    GlTexture texture;
};

struct TextVertex {
    glm::vec2 position;
    glm::vec2 uv;
};

struct ParticleInstance {
    glm::vec4 centerSize;
    glm::vec4 color;
};

int ShapeCode(SpriteShape shape) {
    switch (shape) {
        case SpriteShape::Rectangle:
            return 0;
        case SpriteShape::Disc:
            return 1;
        case SpriteShape::SoftDisc:
            return 2;
        case SpriteShape::Ring:
            return 3;
        case SpriteShape::RoundedRect:
            return 4;
        case SpriteShape::Frame:
            return 5;
        case SpriteShape::RoundedFrame:
            return 7;
        case SpriteShape::Image:
            return 6;
    }
    return 0;
}

int FillCode(FillMethod fill) {
    switch (fill) {
        case FillMethod::None:
            return 0;
        case FillMethod::Horizontal:
            return 1;
        case FillMethod::Vertical:
            return 2;
        case FillMethod::Radial360:
            return 3;
    }
    return 0;
}

void SetStandardBlending() {
    glEnable(GL_BLEND);
    // Destination alpha accumulates coverage instead of being overwritten.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

// ---------------------------------------------------------------- renderer

struct GlRenderer::Impl {
    Impl(Font& font, Console& console, int samples)
        : font(font),
          console(console),
          meshProgram(shaders::kMeshVertex, shaders::kMeshFragment, "mesh"),
          depthProgram(shaders::kDepthVertex, shaders::kDepthFragment, "shadow"),
          spriteProgram(shaders::kSpriteVertex, shaders::kSpriteFragment, "sprite"),
          particleProgram(shaders::kParticleVertex, shaders::kParticleFragment, "particle"),
          vignetteProgram(shaders::kVignetteVertex, shaders::kVignetteFragment, "vignette"),
          textProgram(shaders::kTextVertex, shaders::kTextFragment, "text"),
          layerProgram(shaders::kLayerVertex, shaders::kLayerFragment, "interface layer") {
        CreateQuad();
        CreateParticleBuffers();
        CreateTextBuffers();
        CreateCoverBuffers();
        CreateShadowMap();
        emptyVao = GlVertexArray::Make();
        // Unset samplers read unit 0; keep a plain white texel there.
        whiteTexture = GlTexture::Make();
        glBindTexture(GL_TEXTURE_2D, whiteTexture.Id());
        const std::array<std::uint8_t, 4> white{255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        // Displays that give no multisampled window (Xvfb among them) still
        // get smooth edges from an offscreen multisampled target.
        GLint windowSamples = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetIntegerv(GL_SAMPLES, &windowSamples);
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        offscreenSamples = windowSamples >= 2 ? 0 : std::min(samples, static_cast<int>(maxSamples));
        if (offscreenSamples < 2) {
            offscreenSamples = 0;
        }
    }

    Font& font;
    Console& console;
    GlProgram meshProgram;
    GlProgram depthProgram;
    GlProgram spriteProgram;
    GlProgram particleProgram;
    GlProgram vignetteProgram;
    GlProgram textProgram;
    GlProgram layerProgram;

    GlVertexArray quadVao;
    GlBuffer quadBuffer;
    GlVertexArray particleVao;
    GlBuffer particleInstances;
    GlVertexArray textVao;
    GlBuffer textBuffer;
    GlVertexArray emptyVao;
    GlTexture whiteTexture;
    GlTexture shadowTexture;
    GlFramebuffer shadowFramebuffer;
    GlTexture atlasTexture;
    std::uint64_t atlasGeneration = 0;
    int offscreenSamples = 0;
    GlFramebuffer offscreenFramebuffer;
    GlRenderbuffer offscreenColor;
    GlRenderbuffer offscreenDepth;
    glm::ivec2 offscreenSize{0};

    // The world of the last frames with its vignette (everything but the
    // particles and the interface), kept resolved while it stays the same (a
    // board at rest): putting it back is one plain copy, where drawing it
    // again costs a software renderer most of a frame. Its depth is a
    // texture, so that the particles drawn over it in the window can be
    // hidden behind it without copying the depth too. `worldKey` is what
    // the kept pixels show once `worldKept` is set; until then, the previous
    // frame's world, which is kept once a second frame repeats it.
    WorldLayerKey worldKey;
    bool worldKept = false;
    bool keepingFailed = false;  // the display's buffers take no copy of ours
    bool reusedWorld = false;
    GlFramebuffer worldFramebuffer;
    GlRenderbuffer worldColor;
    GlTexture worldDepth;  // a texture on kSceneDepthUnit
    glm::ivec2 worldSize{0};

    // The interface of the last frames, kept as the world is: drawn into a
    // layer of its own once two frames in a row show the same, and put back
    // through rectangles that cover exactly what it drew, each pixel once.
    InterfaceLayerKey interfaceKey;
    bool interfaceKept = false;
    bool interfaceKeepingFailed = false;
    bool reusedInterface = false;
    GlFramebuffer interfaceFramebuffer;
    GlTexture interfaceColor;  // a texture on kInterfaceUnit, premultiplied
    glm::ivec2 interfaceSize{0};
    std::vector<PixelRect> drawnBounds;  // of each item drawn in the interface pass
    GlVertexArray coverVao;
    GlBuffer coverBuffer;
    GLsizei coverVertices = 0;

    std::unordered_map<const MeshData*, MeshUpload> meshes;
    std::unordered_map<const Image*, ImageUpload> images;
    std::unordered_map<const Image*, std::weak_ptr<const Image>> rejectedImages;

    int lastWidth = 0;
    int lastHeight = 0;
    std::vector<TextVertex> textVertices;
    std::vector<Font::Quad> glyphQuads;
    std::vector<ParticleInstance> particleData;
    std::vector<PlacedBounds> placed;

    void CreateQuad() {
        const std::array<float, 8> corners{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
        quadVao = GlVertexArray::Make();
        quadBuffer = GlBuffer::Make();
        glBindVertexArray(quadVao.Id());
        glBindBuffer(GL_ARRAY_BUFFER, quadBuffer.Id());
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindVertexArray(0);
    }

    void CreateParticleBuffers() {
        particleVao = GlVertexArray::Make();
        particleInstances = GlBuffer::Make();
        glBindVertexArray(particleVao.Id());
        glBindBuffer(GL_ARRAY_BUFFER, quadBuffer.Id());
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, particleInstances.Id());
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
        glVertexAttribDivisor(1, 1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<const void*>(offsetof(ParticleInstance, color)));
        glVertexAttribDivisor(2, 1);
        glBindVertexArray(0);
    }

    void CreateTextBuffers() {
        textVao = GlVertexArray::Make();
        textBuffer = GlBuffer::Make();
        glBindVertexArray(textVao.Id());
        glBindBuffer(GL_ARRAY_BUFFER, textBuffer.Id());
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                              reinterpret_cast<const void*>(offsetof(TextVertex, uv)));
        glBindVertexArray(0);
    }

    void CreateCoverBuffers() {
        coverVao = GlVertexArray::Make();
        coverBuffer = GlBuffer::Make();
        glBindVertexArray(coverVao.Id());
        glBindBuffer(GL_ARRAY_BUFFER, coverBuffer.Id());
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindVertexArray(0);
    }

    void CreateShadowMap() {
        shadowTexture = GlTexture::Make();
        glBindTexture(GL_TEXTURE_2D, shadowTexture.Id());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Outside the map nothing casts: the border compares as lit.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const std::array<float, 4> border{1.0f, 1.0f, 1.0f, 1.0f};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        shadowFramebuffer = GlFramebuffer::Make();
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer.Id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                               shadowTexture.Id(), 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            console.Warning("The shadow map framebuffer is incomplete; drawing without shadows");
            shadowFramebuffer = GlFramebuffer();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Returns the framebuffer the world and interface are drawn into.
    GLuint Target(int width, int height) {
        if (offscreenSamples == 0) {
            return 0;
        }
        if (offscreenFramebuffer.Id() != 0 && offscreenSize == glm::ivec2(width, height)) {
            return offscreenFramebuffer.Id();
        }
        ForgetWorldLayer();
        offscreenColor = GlRenderbuffer::Make();
        glBindRenderbuffer(GL_RENDERBUFFER, offscreenColor.Id());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, offscreenSamples, GL_RGBA8, width,
                                         height);
        offscreenDepth = GlRenderbuffer::Make();
        glBindRenderbuffer(GL_RENDERBUFFER, offscreenDepth.Id());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, offscreenSamples, GL_DEPTH24_STENCIL8,
                                         width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        offscreenFramebuffer = GlFramebuffer::Make();
        glBindFramebuffer(GL_FRAMEBUFFER, offscreenFramebuffer.Id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  offscreenColor.Id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  offscreenDepth.Id());
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            console.Warning("The multisampled framebuffer is incomplete; drawing without MSAA");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            offscreenFramebuffer = GlFramebuffer();
            offscreenColor = GlRenderbuffer();
            offscreenDepth = GlRenderbuffer();
            offscreenSamples = 0;
            return 0;
        }
        offscreenSize = {width, height};
        return offscreenFramebuffer.Id();
    }

    void ForgetWorldLayer() {
        worldKey.Forget();
        worldKept = false;
        worldFramebuffer = GlFramebuffer();
        worldColor = GlRenderbuffer();
        worldDepth = GlTexture();
        worldSize = glm::ivec2(0);
    }

    // A single-sampled framebuffer of the window's size for the kept world.
    bool MakeWorldFramebuffer(glm::ivec2 size) {
        worldColor = GlRenderbuffer::Make();
        glBindRenderbuffer(GL_RENDERBUFFER, worldColor.Id());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        // The same format as the multisampled depth, which a copy demands.
        worldDepth = GlTexture::Make();
        glActiveTexture(GL_TEXTURE0 + kSceneDepthUnit);
        glBindTexture(GL_TEXTURE_2D, worldDepth.Id());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, size.x, size.y, 0, GL_DEPTH_STENCIL,
                     GL_UNSIGNED_INT_24_8, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glActiveTexture(GL_TEXTURE0);
        worldFramebuffer = GlFramebuffer::Make();
        glBindFramebuffer(GL_FRAMEBUFFER, worldFramebuffer.Id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  worldColor.Id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                               worldDepth.Id(), 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            ForgetWorldLayer();
            return false;
        }
        worldSize = size;
        return true;
    }

    // The whole picture, of the given buffers; false if the GL refused.
    static bool CopyPicture(GLuint from, GLuint to, glm::ivec2 size, GLbitfield buffers) {
        while (glGetError() != GL_NO_ERROR) {
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, buffers, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, to);
        return glGetError() == GL_NO_ERROR;
    }

    // Only a world drawn into the offscreen target is kept (see
    // AfterWorldDrawn), and put back into the window's own single-sampled
    // buffers.
    bool CanReuseWorld(glm::ivec2 size, const RenderFrame& frame) const {
        return worldKept && !keepingFailed && worldSize == size && worldKey.Matches(frame);
    }

    // After a world was drawn into the target: kept once two frames in a row
    // drew the same.
    void AfterWorldDrawn(GLuint target, const RenderFrame& frame, glm::ivec2 size) {
        if (target == 0 || keepingFailed) {
            return;
        }
        if (!worldKey.Matches(frame)) {
            worldKey.Remember(frame);
            worldKept = false;
            return;
        }
        if (worldSize != size && !MakeWorldFramebuffer(size)) {
            keepingFailed = true;
            return;
        }
        // The resolve: the kept world is single-sampled, as the window is.
        worldKept = CopyPicture(target, worldFramebuffer.Id(), size,
                                GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, target);  // the frame goes on in its target
    }

    // Puts the kept world's colour into the window (its depth stays in its
    // texture for the particles); false (and never again) if the window's
    // buffers do not take it.
    bool PutBackWorld(glm::ivec2 size) {
        if (CopyPicture(worldFramebuffer.Id(), 0, size, GL_COLOR_BUFFER_BIT)) {
            return true;
        }
        keepingFailed = true;
        console.Warning(
            "The window's buffers take no copy of the picture; drawing every frame anew");
        return false;
    }

    void Present(GLuint target, int width, int height) {
        if (target == 0) {
            return;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // ------------------------------------------------------------ caches

    MeshUpload* UploadedMesh(const std::shared_ptr<const MeshData>& mesh) {
        if (!mesh || mesh->vertices.empty()) {
            return nullptr;
        }
        auto it = meshes.find(mesh.get());
        if (it != meshes.end()) {
            if (it->second.owner.lock() == mesh) {
                return &it->second;
            }
            meshes.erase(it);  // a new mesh at a dead one's address
        }
        MeshUpload upload;
        upload.owner = mesh;
        upload.vao = GlVertexArray::Make();
        upload.vertices = GlBuffer::Make();
        glBindVertexArray(upload.vao.Id());
        glBindBuffer(GL_ARRAY_BUFFER, upload.vertices.Id());
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(Vertex)),
                     mesh->vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, color)));
        if (!mesh->indices.empty()) {
            // Indices past the vertex list would read outside the buffer.
            std::vector<std::uint32_t> indices;
            indices.reserve(mesh->indices.size());
            const std::size_t vertexCount = mesh->vertices.size();
            for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
                if (mesh->indices[i] < vertexCount && mesh->indices[i + 1] < vertexCount &&
                    mesh->indices[i + 2] < vertexCount) {
                    indices.insert(indices.end(), mesh->indices.begin() + static_cast<long>(i),
                                   mesh->indices.begin() + static_cast<long>(i + 3));
                }
            }
            if (indices.size() != mesh->indices.size()) {
                console.Warning("A mesh has indices past its " + std::to_string(vertexCount) +
                                " vertices or an incomplete triangle; those triangles are skipped");
            }
            upload.indices = GlBuffer::Make();
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, upload.indices.Id());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                         indices.data(), GL_STATIC_DRAW);
            upload.count = static_cast<GLsizei>(indices.size());
            upload.indexed = true;
        } else {
            upload.count = static_cast<GLsizei>(mesh->vertices.size() / 3 * 3);
        }
        glBindVertexArray(0);
        for (const Vertex& v : mesh->vertices) {
            upload.bounds.Add(v.position);
        }
        return &meshes.emplace(mesh.get(), std::move(upload)).first->second;
    }

    GLuint UploadedImage(const std::shared_ptr<const Image>& image) {
        if (!image) {
            return 0;
        }
        auto it = images.find(image.get());
        if (it != images.end()) {
            if (it->second.owner.lock() == image) {
                return it->second.texture.Id();
            }
            images.erase(it);
        }
        const std::size_t expected = static_cast<std::size_t>(std::max(image->width, 0)) *
                                     static_cast<std::size_t>(std::max(image->height, 0)) * 4;
        if (image->width <= 0 || image->height <= 0 || image->rgba.size() != expected) {
            auto rejected = rejectedImages.find(image.get());
            if (rejected == rejectedImages.end() || rejected->second.lock() != image) {
                console.Warning("An image of " + std::to_string(image->width) + "x" +
                                std::to_string(image->height) + " pixels holds " +
                                std::to_string(image->rgba.size()) + " bytes instead of " +
                                std::to_string(expected) + "; it is not drawn");
                rejectedImages[image.get()] = image;
            }
            return 0;
        }
        ImageUpload upload;
        upload.owner = image;
        upload.texture = GlTexture::Make();
        glBindTexture(GL_TEXTURE_2D, upload.texture.Id());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image->rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const GLuint id = upload.texture.Id();
        images.emplace(image.get(), std::move(upload));
        return id;
    }

    void DropDeadUploads() {
        std::erase_if(meshes, [](const auto& entry) { return entry.second.owner.expired(); });
        std::erase_if(images, [](const auto& entry) { return entry.second.owner.expired(); });
        std::erase_if(rejectedImages, [](const auto& entry) { return entry.second.expired(); });
    }

    void SyncAtlas() {
        const glm::ivec2 size = font.AtlasSize();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (atlasGeneration != font.AtlasGeneration() || atlasTexture.Id() == 0) {
            atlasTexture = GlTexture::Make();
            glBindTexture(GL_TEXTURE_2D, atlasTexture.Id());
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size.x, size.y, 0, GL_RED, GL_UNSIGNED_BYTE,
                         font.AtlasPixels().data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            atlasGeneration = font.AtlasGeneration();
        } else {
            const auto [first, last] = font.AtlasDirtyRows();
            if (first < last) {
                glBindTexture(GL_TEXTURE_2D, atlasTexture.Id());
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, size.x, last - first, GL_RED,
                                GL_UNSIGNED_BYTE,
                                font.AtlasPixels().data() + static_cast<std::size_t>(first) *
                                                                static_cast<std::size_t>(size.x));
            }
        }
        font.MarkAtlasUploaded();
    }

    // ------------------------------------------------------------ passes

    struct MeshItem {
        const MeshDraw* draw;
        MeshUpload* upload;
        float distance;  // squared, from the camera to the object's origin
        float depth;     // of the bounds' centre along the view direction
    };

    // Fits the light around what the frame places: casters and receivers.
    bool LightViewProjection(const RenderFrame& frame, const std::vector<MeshItem>& items,
                             glm::mat4& lightViewProjection, float& texelWorld) {
        placed.clear();
        for (const MeshItem& item : items) {
            placed.push_back({item.draw->model, item.upload->bounds, CastsShadow(*item.draw)});
        }
        const std::optional<LightFit> fit = FitLight(frame.lightDirection, placed, kShadowMapSize);
        if (!fit) {
            return false;
        }
        lightViewProjection = fit->viewProjection;
        texelWorld = fit->texelWorld;
        return true;
    }

    void ShadowPass(const std::vector<MeshItem>& items, const glm::mat4& lightViewProjection) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer.Id());
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        depthProgram.Use();
        for (const MeshItem& item : items) {
            if (!CastsShadow(*item.draw)) {
                continue;
            }
            depthProgram.Set("uLightModel", lightViewProjection * item.draw->model);
            DrawMesh(*item.upload);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    static void DrawMesh(const MeshUpload& upload) {
        glBindVertexArray(upload.vao.Id());
        if (upload.indexed) {
            glDrawElements(GL_TRIANGLES, upload.count, GL_UNSIGNED_INT, nullptr);
        } else {
            glDrawArrays(GL_TRIANGLES, 0, upload.count);
        }
    }

    void SetFog(const GlProgram& program, const RenderFrame& frame) {
        program.Set("uFog", frame.fogEnabled ? 1 : 0);
        program.Set("uCamera", frame.cameraPosition);
        program.Set("uFogColor", frame.fogColor);
        program.Set("uFogRange", glm::vec2(frame.fogStart, frame.fogEnd));
    }

    void BeginMeshes(const RenderFrame& frame, bool shadows, const glm::mat4& lightViewProjection,
                     float texelWorld) {
        meshProgram.Use();
        meshProgram.Set("uViewProjection", frame.projection * frame.view);
        glm::vec3 toLight = -frame.lightDirection;
        toLight = glm::dot(toLight, toLight) > 1e-8f ? glm::normalize(toLight) : glm::vec3(0, 1, 0);
        meshProgram.Set("uToLight", toLight);
        meshProgram.Set("uLightColor", frame.lightColor);
        meshProgram.Set("uAmbient", frame.ambientColor);
        SetFog(meshProgram, frame);
        meshProgram.Set("uShadows", shadows ? 1 : 0);
        meshProgram.Set("uLightViewProjection", lightViewProjection);
        meshProgram.Set("uShadowTexel", texelWorld);
        meshProgram.Set("uShadowMap", 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTexture.Id());
        glActiveTexture(GL_TEXTURE0);
    }

    void DrawLitMesh(const MeshItem& item) {
        meshProgram.Set("uModel", item.draw->model);
        meshProgram.Set("uNormalMatrix", glm::inverseTranspose(glm::mat3(item.draw->model)));
        meshProgram.Set("uTint", item.draw->tint);
        DrawMesh(*item.upload);
    }

    void DrawWorldSprites(const RenderFrame& frame) {
        if (frame.worldSprites.empty()) {
            return;
        }
        spriteProgram.Use();
        SetFog(spriteProgram, frame);
        spriteProgram.Set("uFill", 0);
        spriteProgram.Set("uImage", 0);
        glDepthMask(GL_FALSE);
        // Decals lying on a surface win the depth test against it.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
        const glm::mat4 viewProjection = frame.projection * frame.view;
        // The unit square of the quad becomes the centred x-z square.
        const glm::mat4 toPlane{glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, 1, 0, 0),
                                glm::vec4(-0.5f, 0, -0.5f, 1)};
        glBindVertexArray(quadVao.Id());
        for (const WorldSpriteDraw& sprite : frame.worldSprites) {
            if (sprite.color.a <= 0.0f) {
                continue;
            }
            const glm::mat4 world = sprite.model * toPlane;
            const glm::vec2 size{glm::length(glm::vec3(sprite.model[0])),
                                 glm::length(glm::vec3(sprite.model[2]))};
            if (!SetSpriteShape(sprite.sprite, sprite.color, size, 0.0f)) {
                continue;
            }
            if (sprite.depthTest) {
                glEnable(GL_DEPTH_TEST);
            } else {
                glDisable(GL_DEPTH_TEST);
            }
            spriteProgram.Set("uMatrix", viewProjection * world);
            spriteProgram.Set("uWorld", world);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }

    // Returns false when there is nothing to draw (an image that is missing or broken).
    bool SetSpriteShape(const Sprite& sprite, const glm::vec4& color, const glm::vec2& size,
                        float cornerRadius) {
        GLuint texture = whiteTexture.Id();
        if (sprite.shape == SpriteShape::Image) {
            texture = UploadedImage(sprite.image);
            if (texture == 0) {
                return false;
            }
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        spriteProgram.Set("uShape", ShapeCode(sprite.shape));
        spriteProgram.Set("uColor", color);
        spriteProgram.Set("uSize", size);
        spriteProgram.Set("uCorner", cornerRadius);
        spriteProgram.Set("uLine", std::clamp(sprite.lineWidth, 0.0f, 0.5f));
        return true;
    }

    // Over the kept world (`overKeptWorld`) the depth test is the kept
    // depth's, in the shader; otherwise the target's own.
    void DrawParticles(const RenderFrame& frame, bool overKeptWorld) {
        if (frame.particles.empty()) {
            return;
        }
        // Far to near, so overlapping puffs blend the right way round.
        particleData.clear();
        std::vector<std::pair<float, std::size_t>> order;
        order.reserve(frame.particles.size());
        for (std::size_t i = 0; i < frame.particles.size(); ++i) {
            const glm::vec3 d = frame.particles[i].position - frame.cameraPosition;
            order.emplace_back(glm::dot(d, d), i);
        }
        std::sort(order.begin(), order.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [distance, i] : order) {
            const ParticleDraw& p = frame.particles[i];
            particleData.push_back({glm::vec4(p.position, p.size), p.color});
        }
        glBindBuffer(GL_ARRAY_BUFFER, particleInstances.Id());
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(particleData.size() * sizeof(ParticleInstance)),
                     particleData.data(), GL_STREAM_DRAW);
        particleProgram.Use();
        particleProgram.Set("uViewProjection", frame.projection * frame.view);
        // The camera's right and up axes are the rows of the view rotation.
        const glm::mat4& v = frame.view;
        particleProgram.Set("uRight", glm::vec3(v[0][0], v[1][0], v[2][0]));
        particleProgram.Set("uUp", glm::vec3(v[0][1], v[1][1], v[2][1]));
        SetFog(particleProgram, frame);
        particleProgram.Set("uSceneDepthTest", overKeptWorld ? 1 : 0);
        particleProgram.Set("uSceneDepth", kSceneDepthUnit);
        if (overKeptWorld) {
            glActiveTexture(GL_TEXTURE0 + kSceneDepthUnit);
            glBindTexture(GL_TEXTURE_2D, worldDepth.Id());
            glActiveTexture(GL_TEXTURE0);
        }
        glDepthMask(GL_FALSE);
        glBindVertexArray(particleVao.Id());
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particleData.size()));
        glDepthMask(GL_TRUE);
    }

    // Over the world, under the particles and the interface.
    void DrawVignette(float intensity) {
        if (!(intensity > 0.0f)) {
            return;
        }
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        SetStandardBlending();
        vignetteProgram.Use();
        vignetteProgram.Set("uIntensity", std::min(intensity, 1.0f));
        glBindVertexArray(emptyVao.Id());
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
    }

    void DrawUiImage(const UiImageDraw& item, const glm::mat4& screen) {
        if (item.color.a <= 0.0f || item.size.x <= 0.0f || item.size.y <= 0.0f ||
            (item.fill != FillMethod::None && item.fillAmount <= 0.0f)) {
            return;
        }
        spriteProgram.Use();
        if (!SetSpriteShape(item.sprite, item.color, item.size, item.cornerRadius)) {
            return;
        }
        const glm::vec2 center = item.topLeft + item.size * 0.5f;
        // Screen y points down, so a counter-clockwise turn on screen is a
        // negative angle in these coordinates.
        glm::mat4 place = glm::translate(glm::mat4(1.0f), glm::vec3(center, 0.0f));
        place = glm::rotate(place, -item.rotation, glm::vec3(0.0f, 0.0f, 1.0f));
        place = glm::translate(place, glm::vec3(-item.size * 0.5f, 0.0f));
        place = glm::scale(place, glm::vec3(item.size, 1.0f));
        glm::vec2 low{std::numeric_limits<float>::max()};
        glm::vec2 high{std::numeric_limits<float>::lowest()};
        for (const glm::vec2 corner :
             {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(0, 1), glm::vec2(1, 1)}) {
            const glm::vec2 p = glm::vec2(place * glm::vec4(corner, 0.0f, 1.0f));
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
        drawnBounds.push_back(PixelBounds(low, high, 1));
        spriteProgram.Set("uMatrix", screen * place);
        spriteProgram.Set("uWorld", glm::mat4(1.0f));
        spriteProgram.Set("uFog", 0);
        spriteProgram.Set("uFill", FillCode(item.fill));
        spriteProgram.Set("uFillAmount", item.fillAmount);
        spriteProgram.Set("uFillOrigin", item.fillOrigin);
        glBindVertexArray(quadVao.Id());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    void DrawUiText(const UiTextDraw& item, const glm::mat4& screen) {
        if (item.utf8.empty() || item.color.a <= 0.0f || !(item.scale > 0.0f) ||
            !(item.pixelHeight > 0.0f)) {
            return;
        }
        const glm::vec2 center = item.topLeft + item.size * 0.5f;
        Font::Block block;
        block.utf8 = item.utf8;
        block.size = item.size * item.scale;
        block.topLeft = center - block.size * 0.5f;
        block.pixelHeight = item.pixelHeight * item.scale;
        block.align = item.align;
        block.bold = item.bold;
        glyphQuads.clear();
        font.Layout(block, glyphQuads);
        if (glyphQuads.empty()) {
            return;
        }
        SyncAtlas();
        textVertices.clear();
        for (const Font::Quad& q : glyphQuads) {
            drawnBounds.push_back(PixelBounds(q.topLeft, q.bottomRight, 1));
            const TextVertex a{q.topLeft, q.uvTopLeft};
            const TextVertex b{{q.bottomRight.x, q.topLeft.y}, {q.uvBottomRight.x, q.uvTopLeft.y}};
            const TextVertex c{q.bottomRight, q.uvBottomRight};
            const TextVertex d{{q.topLeft.x, q.bottomRight.y}, {q.uvTopLeft.x, q.uvBottomRight.y}};
            textVertices.insert(textVertices.end(), {a, b, c, a, c, d});
        }
        glBindBuffer(GL_ARRAY_BUFFER, textBuffer.Id());
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(textVertices.size() * sizeof(TextVertex)),
                     textVertices.data(), GL_STREAM_DRAW);
        textProgram.Use();
        textProgram.Set("uMatrix", screen);
        textProgram.Set("uColor", item.color);
        textProgram.Set("uAtlas", 0);
        glBindTexture(GL_TEXTURE_2D, atlasTexture.Id());
        glBindVertexArray(textVao.Id());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(textVertices.size()));
    }

    // The shadow map, the opaque meshes and the world sprites.
    void DrawWorldLayer(const RenderFrame& frame, GLuint target,
                        const std::vector<MeshItem>& opaque, const std::vector<MeshItem>& all,
                        bool shadows, const glm::mat4& lightViewProjection, float texelWorld) {
        // Every mesh is closed and wound counter-clockwise seen from outside
        // (MeshBuilder), so faces turned away are always hidden behind the
        // mesh's own front: skipping them halves what the passes rasterise
        // and leaves the shadow map's nearest depths as they were.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        if (shadows) {
            ShadowPass(all, lightViewProjection);
        }

        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, frame.width, frame.height);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glActiveTexture(GL_TEXTURE0);

        glDisable(GL_BLEND);
        if (!opaque.empty()) {
            BeginMeshes(frame, shadows, lightViewProjection, texelWorld);
            for (const MeshItem& item : opaque) {
                DrawLitMesh(item);
            }
        }

        // Sprites are flat quads seen from either side.
        glDisable(GL_CULL_FACE);
        SetStandardBlending();
        DrawWorldSprites(frame);
    }

    void Draw(const RenderFrame& frame) {
        const glm::ivec2 size{std::max(frame.width, 1), std::max(frame.height, 1)};
        lastWidth = size.x;
        lastHeight = size.y;

        // A kept world needs none of the work of drawing one: no lists of
        // meshes, no light to fit.
        reusedWorld = CanReuseWorld(size, frame) && PutBackWorld(size);
        if (reusedWorld) {
            // The particles go over the kept world in the window itself.
            glViewport(0, 0, size.x, size.y);
            BeginParticles(false);
            DrawParticles(frame, true);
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
        DropDeadUploads();
    }

    // The world drawn anew, with its vignette and particles, into the
    // window's picture.
    void DrawWorld(const RenderFrame& frame, glm::ivec2 size) {
        std::vector<MeshItem> opaque;
        std::vector<MeshItem> blended;
        std::vector<MeshItem> all;
        const glm::mat4 viewProjection = frame.projection * frame.view;
        for (const MeshDraw& draw : frame.meshes) {
            if (draw.tint.a <= 0.0f) {
                continue;
            }
            MeshUpload* upload = UploadedMesh(draw.mesh);
            if (upload == nullptr) {
                continue;
            }
            const glm::vec3 d = glm::vec3(draw.model[3]) - frame.cameraPosition;
            const glm::vec4 centre =
                frame.view * draw.model * glm::vec4(upload->bounds.Centre(), 1.0f);
            const MeshItem item{&draw, upload, glm::dot(d, d), -centre.z};
            // Casters off screen still throw their shadows into it.
            all.push_back(item);
            if (InView(viewProjection, draw.model, upload->bounds)) {
                (draw.tint.a < 1.0f ? blended : opaque).push_back(item);
            }
        }
        if (opaque.empty() && blended.empty() && frame.worldSprites.empty() &&
            frame.particles.empty()) {
            ClearEmptyWorld(frame, size);
            return;
        }
        // Near to far: what is hidden fails the depth test before it is shaded.
        std::sort(opaque.begin(), opaque.end(),
                  [](const MeshItem& a, const MeshItem& b) { return a.depth < b.depth; });
        std::sort(blended.begin(), blended.end(),
                  [](const MeshItem& a, const MeshItem& b) { return a.distance > b.distance; });

        glm::mat4 lightViewProjection{1.0f};
        float texelWorld = 0.0f;
        const bool shadows = frame.shadowsEnabled && shadowFramebuffer.Id() != 0 &&
                             LightViewProjection(frame, all, lightViewProjection, texelWorld);
        const GLuint target = Target(size.x, size.y);
        DrawWorldLayer(frame, target, opaque, all, shadows, lightViewProjection, texelWorld);
        DrawBlended(frame, blended, shadows, lightViewProjection, texelWorld);
        DrawVignette(frame.vignetteIntensity);
        AfterWorldDrawn(target, frame, size);
        BeginParticles(true);
        DrawParticles(frame, false);
        Present(target, size.x, size.y);
    }

    // The world is gone: its meshes may go too. Nothing to smooth either:
    // the sky's colour goes straight into the window.
    void ClearEmptyWorld(const RenderFrame& frame, glm::ivec2 size) {
        worldKey.Forget();
        worldKept = false;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, size.x, size.y);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawVignette(frame.vignetteIntensity);
    }

    void DrawUiItems(const RenderFrame& frame, const glm::mat4& screen) {
        drawnBounds.clear();
        for (const UiDraw& ui : frame.ui) {
            if (ui.kind == UiDraw::Kind::Image) {
                DrawUiImage(ui.image, screen);
            } else {
                DrawUiText(ui.text, screen);
            }
        }
    }

    // Into the window, whose picture is already there: straight from the
    // items, or from the kept layer while the interface stays the same.
    void DrawInterface(const RenderFrame& frame, glm::ivec2 size) {
        const glm::mat4 screen = glm::ortho(0.0f, static_cast<float>(size.x),
                                            static_cast<float>(size.y), 0.0f, -1.0f, 1.0f);
        reusedInterface = false;
        if (frame.ui.empty()) {
            interfaceKey.Forget();
            interfaceKept = false;
            return;
        }
        const bool repeated = interfaceKey.Matches(frame);
        if (repeated && interfaceKept && interfaceSize == size) {
            PutBackInterface(screen);
            reusedInterface = true;
            return;
        }
        interfaceKept = false;
        if (!repeated) {
            interfaceKey.Remember(frame);
        }
        if (!repeated || !MakeInterfaceFramebuffer(size)) {
            DrawUiItems(frame, screen);
            return;
        }
        // The second frame alike: into the layer, from transparent, with
        // the same blending (which leaves its colour premultiplied).
        glBindFramebuffer(GL_FRAMEBUFFER, interfaceFramebuffer.Id());
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawUiItems(frame, screen);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        UploadCover(DisjointCover(drawnBounds, size));
        interfaceKept = true;
        PutBackInterface(screen);
    }

    bool MakeInterfaceFramebuffer(glm::ivec2 size) {
        if (interfaceKeepingFailed) {
            return false;
        }
        if (interfaceFramebuffer.Id() != 0 && interfaceSize == size) {
            return true;
        }
        interfaceColor = GlTexture::Make();
        glActiveTexture(GL_TEXTURE0 + kInterfaceUnit);
        glBindTexture(GL_TEXTURE_2D, interfaceColor.Id());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glActiveTexture(GL_TEXTURE0);
        interfaceFramebuffer = GlFramebuffer::Make();
        glBindFramebuffer(GL_FRAMEBUFFER, interfaceFramebuffer.Id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               interfaceColor.Id(), 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            interfaceKeepingFailed = true;
            interfaceFramebuffer = GlFramebuffer();
            interfaceColor = GlTexture();
            console.Warning("The interface's framebuffer is incomplete; drawing it every frame");
            return false;
        }
        interfaceSize = size;
        return true;
    }

    // Two triangles for each rectangle, in screen pixels.
    void UploadCover(const std::vector<PixelRect>& cover) {
        std::vector<glm::vec2> corners;
        corners.reserve(cover.size() * 6);
        for (const PixelRect& r : cover) {
            const glm::vec2 a(r.min);
            const glm::vec2 c(r.max);
            const glm::vec2 b(c.x, a.y);
            const glm::vec2 d(a.x, c.y);
            corners.insert(corners.end(), {a, b, c, a, c, d});
        }
        glBindBuffer(GL_ARRAY_BUFFER, coverBuffer.Id());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(glm::vec2)),
                     corners.data(), GL_STATIC_DRAW);
        coverVertices = static_cast<GLsizei>(corners.size());
    }

    void PutBackInterface(const glm::mat4& screen) {
        if (coverVertices == 0) {
            return;
        }
        layerProgram.Use();
        layerProgram.Set("uMatrix", screen);
        layerProgram.Set("uLayer", kInterfaceUnit);
        glActiveTexture(GL_TEXTURE0 + kInterfaceUnit);
        glBindTexture(GL_TEXTURE_2D, interfaceColor.Id());
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(coverVao.Id());
        glDrawArrays(GL_TRIANGLES, 0, coverVertices);
        SetStandardBlending();
    }

    // The state particles are drawn in, over whatever world is there; with
    // `depthTest` against the target's own depth.
    static void BeginParticles(bool depthTest) {
        if (depthTest) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE0);
        SetStandardBlending();
    }

    void DrawBlended(const RenderFrame& frame, const std::vector<MeshItem>& blended, bool shadows,
                     const glm::mat4& lightViewProjection, float texelWorld) {
        if (blended.empty()) {
            return;
        }
        glEnable(GL_CULL_FACE);
        BeginMeshes(frame, shadows, lightViewProjection, texelWorld);
        // Depth first, then colour where that depth won: a fading object
        // shows only its front faces, like a ghost of itself.
        for (const MeshItem& item : blended) {
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            DrawLitMesh(item);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            DrawLitMesh(item);
        }
        glDisable(GL_CULL_FACE);
    }

    Image ReadPixels() {
        Image image;
        if (lastWidth <= 0 || lastHeight <= 0) {
            return image;
        }
        image.width = lastWidth;
        image.height = lastHeight;
        const std::size_t row = static_cast<std::size_t>(lastWidth) * 4;
        std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(lastHeight));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, lastWidth, lastHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        image.rgba.resize(bottomUp.size());
        for (int y = 0; y < lastHeight; ++y) {
            std::copy_n(bottomUp.begin() + static_cast<long>(row * static_cast<std::size_t>(y)),
                        row,
                        image.rgba.begin() +
                            static_cast<long>(row * static_cast<std::size_t>(lastHeight - 1 - y)));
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
    return impl_->meshes.size();
}

std::size_t GlRenderer::CachedImageCount() const {
    return impl_->images.size();
}

bool GlRenderer::ReusedWorld() const {
    return impl_->reusedWorld;
}

bool GlRenderer::ReusedInterface() const {
    return impl_->reusedInterface;
}

int GlRenderer::MsaaSamples() const {
    if (impl_->offscreenSamples > 0) {
        return impl_->offscreenSamples;
    }
    GLint samples = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_SAMPLES, &samples);
    return samples;
}

}  // namespace pz
