#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include <epoxy/gl.h>

#include "platform/render/RenderTypes.h"
#include "platform/render/gl/GlObjects.h"
#include "platform/render/gl/ViewMath.h"

namespace pz {

class Console;
class Font;

// A mesh as the GPU holds it.
struct MeshUpload {
    std::weak_ptr<const MeshData> owner;
    GlVertexArray vao;
    GlBuffer vertices;
    GlBuffer indices;
    GLsizei count = 0;
    bool indexed = false;
    Bounds bounds;  // of its vertices, in its own space

    void Draw() const;
};

// What the renderer has put on the GPU: meshes and images uploaded on first
// sight and cached by address, and the font's glyph atlas. A cached upload
// whose owner has died is dropped or replaced, never reused.
class GlUploadCache {
  public:
    // `font` must outlive the cache.
    GlUploadCache(Font& font, Console& console);

    // Null for no mesh or one without vertices. Triangles whose indices lie
    // past the vertices are skipped, with a warning.
    const MeshUpload* UploadedMesh(const std::shared_ptr<const MeshData>& mesh);
    // The texture, or 0 for no image or a broken one (warned about once).
    GLuint UploadedImage(const std::shared_ptr<const Image>& image);
    // The atlas texture with every glyph the font has laid out so far.
    GLuint GlyphAtlas();
    // Lets go of the uploads whose owners are gone.
    void DropDead();

    std::size_t MeshCount() const { return meshes_.size(); }
    std::size_t ImageCount() const { return images_.size(); }

  private:
    struct ImageUpload {
        std::weak_ptr<const Image> owner;
        GlTexture texture;
    };

    MeshUpload Upload(const MeshData& mesh);
    bool Acceptable(const std::shared_ptr<const Image>& image);

    Font& font_;
    Console& console_;
    std::unordered_map<const MeshData*, MeshUpload> meshes_;
    std::unordered_map<const Image*, ImageUpload> images_;
    std::unordered_map<const Image*, std::weak_ptr<const Image>> rejectedImages_;
    GlTexture atlas_;
    std::uint64_t atlasGeneration_ = 0;
};

}  // namespace pz
