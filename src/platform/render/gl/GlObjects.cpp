/*
 * Supplies the GL calls behind GlObject, whose Kind parameter selects the struct: Make generates a
 * name for a new wrapper, and Delete gives back the name of one that is destroyed or assigned
 * over.
 */
#include "platform/render/gl/GlObjects.h"

namespace pz {

GLuint GlBufferKind::Make() {
    // Starting from 0 means that a call which writes no name leaves a wrapper that holds nothing
    // and deletes nothing.
    GLuint id = 0;
    glGenBuffers(1, &id);
    return id;
}

void GlBufferKind::Delete(GLuint id) {
    glDeleteBuffers(1, &id);
}

GLuint GlVertexArrayKind::Make() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return id;
}

void GlVertexArrayKind::Delete(GLuint id) {
    glDeleteVertexArrays(1, &id);
}

GLuint GlTextureKind::Make() {
    GLuint id = 0;
    glGenTextures(1, &id);
    return id;
}

void GlTextureKind::Delete(GLuint id) {
    glDeleteTextures(1, &id);
}

GLuint GlFramebufferKind::Make() {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return id;
}

void GlFramebufferKind::Delete(GLuint id) {
    glDeleteFramebuffers(1, &id);
}

GLuint GlRenderbufferKind::Make() {
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    return id;
}

void GlRenderbufferKind::Delete(GLuint id) {
    glDeleteRenderbuffers(1, &id);
}

void GlShaderKind::Delete(GLuint id) {
    glDeleteShader(id);
}

void GlProgramKind::Delete(GLuint id) {
    glDeleteProgram(id);
}

}  // namespace pz
