#pragma once

#include <utility>

#include <epoxy/gl.h>

namespace pz {

// How each kind of GL object is made and deleted; the makers need the
// context current, as every GL call does.
struct GlBufferKind {
    static GLuint Make();
    static void Delete(GLuint id);
};
struct GlVertexArrayKind {
    static GLuint Make();
    static void Delete(GLuint id);
};
struct GlTextureKind {
    static GLuint Make();
    static void Delete(GLuint id);
};
struct GlFramebufferKind {
    static GLuint Make();
    static void Delete(GLuint id);
};
struct GlRenderbufferKind {
    static GLuint Make();
    static void Delete(GLuint id);
};
// Shaders and programs are made with their own calls (glCreateShader with
// a stage, glCreateProgram) and handed to the wrapper.
struct GlShaderKind {
    static void Delete(GLuint id);
};
struct GlProgramKind {
    static void Delete(GLuint id);
};

// Owns one GL object name of `Kind` and deletes it with the matching call.
// A default-made one holds no object (Id() 0), as does one moved from.
template <typename Kind>
class GlObject {
  public:
    GlObject() = default;
    explicit GlObject(GLuint id) : id_(id) {}
    ~GlObject() { Release(); }
    GlObject(GlObject&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    GlObject& operator=(GlObject&& other) noexcept {
        if (this != &other) {
            Release();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    GlObject(const GlObject&) = delete;
    GlObject& operator=(const GlObject&) = delete;

    // A new object; only kinds with a maker have it (it is made on use).
    static GlObject Make() { return GlObject(Kind::Make()); }

    GLuint Id() const { return id_; }

  private:
    void Release() {
        if (id_ != 0) {
            Kind::Delete(id_);
            id_ = 0;
        }
    }

    GLuint id_ = 0;
};

using GlBuffer = GlObject<GlBufferKind>;
using GlVertexArray = GlObject<GlVertexArrayKind>;
using GlTexture = GlObject<GlTextureKind>;
using GlFramebuffer = GlObject<GlFramebufferKind>;
using GlRenderbuffer = GlObject<GlRenderbufferKind>;
using GlShader = GlObject<GlShaderKind>;
using GlProgramName = GlObject<GlProgramKind>;

}  // namespace pz
