/*
 * Puts meshes, images and the glyph atlas on the GPU and hands out what is already there. Mesh and
 * image lookups go by the address of the shared object, and a weak pointer beside each entry tells
 * whether that address still means the same object. A miss uploads at once, so a lookup changes GL
 * bindings and needs a current context. The atlas instead follows the font's generation counter
 * and its range of changed rows.
 */
#include "platform/render/gl/GlUploadCache.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Console.h"
#include "platform/render/Font.h"

namespace pz {

// Needs the program and its uniforms set beforehand. The vertex array brings the attributes and
// the index buffer with it, and stays bound afterwards.
void MeshUpload::Draw() const {
    glBindVertexArray(vao.Id());
    if (indexed) {
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    } else {
        glDrawArrays(GL_TRIANGLES, 0, count);
    }
}

GlUploadCache::GlUploadCache(Font& font, Console& console) : font_(font), console_(console) {}

// The pointer returned leads into the map. Later insertions leave it valid, since an unordered_map
// keeps its elements in place, but it dies with the entry in DropDead() or on replacement.
const MeshUpload* GlUploadCache::UploadedMesh(const std::shared_ptr<const MeshData>& mesh) {
    if (!mesh || mesh->vertices.empty()) {
        return nullptr;
    }
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end()) {
        // An expired owner locks to null, which cannot equal the mesh asked for, so an address
        // reused by a new mesh is told apart from a true hit.
        if (it->second.owner.lock() == mesh) {
            return &it->second;
        }
        meshes_.erase(it);  // a new mesh at a dead one's address
    }
    MeshUpload upload = Upload(*mesh);
    upload.owner = mesh;
    return &meshes_.emplace(mesh.get(), std::move(upload)).first->second;
}

// Fills a vertex array with position, normal and colour at attributes 0, 1 and 2, interleaved as
// in Vertex. The caller sets the owner.
MeshUpload GlUploadCache::Upload(const MeshData& mesh) {
    MeshUpload upload;
    upload.vao = GlVertexArray::Make();
    upload.vertices = GlBuffer::Make();
    glBindVertexArray(upload.vao.Id());
    glBindBuffer(GL_ARRAY_BUFFER, upload.vertices.Id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    if (!mesh.indices.empty()) {
        // Indices past the vertex list would read outside the buffer.
        std::vector<std::uint32_t> indices;
        indices.reserve(mesh.indices.size());
        const std::size_t vertexCount = mesh.vertices.size();
        // Goes by whole triangles, so one or two trailing indices are left out. With 4 vertices
        // and the indices 0 1 2 0 2 4, the second triangle goes because 4 is not below 4, and
        // three indices remain.
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            if (mesh.indices[i] < vertexCount && mesh.indices[i + 1] < vertexCount &&
                mesh.indices[i + 2] < vertexCount) {
                indices.insert(indices.end(), mesh.indices.begin() + static_cast<long>(i),
                               mesh.indices.begin() + static_cast<long>(i + 3));
            }
        }
        if (indices.size() != mesh.indices.size()) {
            console_.Warning("A mesh has indices past its " + std::to_string(vertexCount) +
                             " vertices or an incomplete triangle; those triangles are skipped");
        }
        upload.indices = GlBuffer::Make();
        // The index buffer's binding is part of the bound vertex array, so this must come before
        // the array is unbound; Draw() relies on it.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, upload.indices.Id());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        // Counts the indices kept, not those given; when no triangle was usable this is 0 and
        // Draw() draws nothing.
        upload.count = static_cast<GLsizei>(indices.size());
        upload.indexed = true;
    } else {
        // Rounds down to whole triangles: 8 vertices give 8 / 3 * 3 = 6.
        upload.count = static_cast<GLsizei>(mesh.vertices.size() / 3 * 3);
    }
    glBindVertexArray(0);
    // Takes in every vertex, even one that no drawn triangle uses, so the bounds may be larger
    // than what shows but never smaller.
    for (const Vertex& v : mesh.vertices) {
        upload.bounds.Add(v.position);
    }
    return upload;
}

// An upload binds the texture on whichever unit is active and leaves it there; a hit binds
// nothing, so callers must bind the id themselves.
GLuint GlUploadCache::UploadedImage(const std::shared_ptr<const Image>& image) {
    if (!image) {
        return 0;
    }
    auto it = images_.find(image.get());
    if (it != images_.end()) {
        if (it->second.owner.lock() == image) {
            return it->second.texture.Id();
        }
        images_.erase(it);
    }
    if (!Acceptable(image)) {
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
    // Read before the move, which hands the texture over to the map's entry.
    const GLuint id = upload.texture.Id();
    images_.emplace(image.get(), std::move(upload));
    return id;
}

// An image whose pixels do not fill its size is refused, with one warning
// for as long as it lives.
bool GlUploadCache::Acceptable(const std::shared_ptr<const Image>& image) {
    // Widened before multiplying, so large sizes do not overflow an int. A 2x2 image needs 2 * 2 *
    // 4 = 16 bytes; a negative side counts as 0, which is why the test below also demands positive
    // sides, or an empty image would match.
    const std::size_t expected = static_cast<std::size_t>(std::max(image->width, 0)) *
                                 static_cast<std::size_t>(std::max(image->height, 0)) * 4;
    if (image->width > 0 && image->height > 0 && image->rgba.size() == expected) {
        return true;
    }
    auto rejected = rejectedImages_.find(image.get());
    // An expired or different owner means a new image at an old address, which gets a warning of
    // its own.
    if (rejected == rejectedImages_.end() || rejected->second.lock() != image) {
        console_.Warning("An image of " + std::to_string(image->width) + "x" +
                         std::to_string(image->height) + " pixels holds " +
                         std::to_string(image->rgba.size()) + " bytes instead of " +
                         std::to_string(expected) + "; it is not drawn");
        rejectedImages_[image.get()] = image;
    }
    return false;
}

GLuint GlUploadCache::GlyphAtlas() {
    const glm::ivec2 size = font_.AtlasSize();
    // Atlas rows are one byte per texel and tightly packed. With the default alignment of 4, a
    // width of 510 would be read as 512 bytes a row and the glyphs would come out slanted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The id check covers the first call, when the font's generation may equal the initial 0. A
    // new generation gets a whole new texture, so an id from an earlier call must not be kept.
    if (atlasGeneration_ != font_.AtlasGeneration() || atlas_.Id() == 0) {
        atlas_ = GlTexture::Make();
        glBindTexture(GL_TEXTURE_2D, atlas_.Id());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size.x, size.y, 0, GL_RED, GL_UNSIGNED_BYTE,
                     font_.AtlasPixels().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        atlasGeneration_ = font_.AtlasGeneration();
    } else {
        // The range is half open: first 10 and last 14 send 4 rows, starting 10 * size.x bytes
        // into the pixels. Equal ends mean nothing changed.
        const auto [first, last] = font_.AtlasDirtyRows();
        if (first < last) {
            glBindTexture(GL_TEXTURE_2D, atlas_.Id());
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, size.x, last - first, GL_RED,
                            GL_UNSIGNED_BYTE,
                            font_.AtlasPixels().data() +
                                static_cast<std::size_t>(first) * static_cast<std::size_t>(size.x));
        }
    }
    // Reached on both paths, as a full upload covers the changed rows too.
    font_.MarkAtlasUploaded();
    return atlas_.Id();
}

// Without this, an entry with a dead owner would hold its GPU memory until a new object happened
// to be looked up at the same address.
void GlUploadCache::DropDead() {
    std::erase_if(meshes_, [](const auto& entry) { return entry.second.owner.expired(); });
    std::erase_if(images_, [](const auto& entry) { return entry.second.owner.expired(); });
    std::erase_if(rejectedImages_, [](const auto& entry) { return entry.second.expired(); });
}

}  // namespace pz
