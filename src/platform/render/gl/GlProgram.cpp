/*
 * Builds a GL program from two source strings and gives callers uniform setters by name. The
 * constructor compiles both stages, links them and then has ReadLocations fill a name-to-location
 * map. After that Location answers from the map without asking the driver, and the Set overloads
 * pass its answer straight to GL. A failed compile or link ends in an exception, so a constructed
 * object holds a linked program.
 */
#include "platform/render/gl/GlProgram.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

namespace pz {

namespace {

// The info log is cut to fit 4096 bytes, terminator included. The zeroed array still reads as an
// empty string if the driver writes nothing.
GlShader CompileShader(GLenum type, const char* source, std::string_view name) {
    GlShader shader(glCreateShader(type));
    glShaderSource(shader.Id(), 1, &source, nullptr);
    glCompileShader(shader.Id());
    GLint ok = GL_FALSE;
    glGetShaderiv(shader.Id(), GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::array<char, 4096> log{};
        glGetShaderInfoLog(shader.Id(), static_cast<GLsizei>(log.size()), nullptr, log.data());
        throw std::runtime_error("The " + std::string(name) +
                                 " shader does not compile: " + log.data());
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(const char* vertex, const char* fragment, std::string_view name) {
    const GlShader vs = CompileShader(GL_VERTEX_SHADER, vertex, name);
    const GlShader fs = CompileShader(GL_FRAGMENT_SHADER, fragment, name);
    program_ = GlProgramName(glCreateProgram());
    glAttachShader(program_.Id(), vs.Id());
    glAttachShader(program_.Id(), fs.Id());
    glLinkProgram(program_.Id());
    GLint ok = GL_FALSE;
    glGetProgramiv(program_.Id(), GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::array<char, 4096> log{};
        glGetProgramInfoLog(program_.Id(), static_cast<GLsizei>(log.size()), nullptr, log.data());
        throw std::runtime_error("The " + std::string(name) +
                                 " shaders do not link: " + log.data());
    }
    // GL keeps a deleted shader alive while it is attached to a program. The linked program no
    // longer needs its stages, so detaching lets them go.
    glDetachShader(program_.Id(), vs.Id());
    glDetachShader(program_.Id(), fs.Id());
    ReadLocations();
}

// GLSL wants #version ahead of everything but comments and blank space, so the defines go in after
// the first line, whatever that line holds. With "#version 330\nvoid main(){}" and "#define A 1"
// the result is "#version 330\n#define A 1\nvoid main(){}": a missing final newline is added so
// that the last define does not swallow the next source line.
std::string GlProgram::WithDefines(std::string_view source, std::string_view defines) {
    const std::size_t lineEnd = source.find('\n');
    if (lineEnd == std::string_view::npos) {
        return std::string(source) + "\n" + std::string(defines);
    }
    std::string text(source.substr(0, lineEnd + 1));
    text += defines;
    if (!defines.empty() && defines.back() != '\n') {
        text += '\n';
    }
    text += source.substr(lineEnd + 1);
    return text;
}

void GlProgram::ReadLocations() {
    GLint count = 0;
    glGetProgramiv(program_.Id(), GL_ACTIVE_UNIFORMS, &count);
    GLint longest = 0;
    glGetProgramiv(program_.Id(), GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // At least one byte, since a program without active uniforms reports a longest name of 0.
    std::vector<char> buffer(static_cast<std::size_t>(std::max(longest, 1)));
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program_.Id(), static_cast<GLuint>(i),
                           static_cast<GLsizei>(buffer.size()), &length, &size, &type,
                           buffer.data());
        std::string uniform(buffer.data(), static_cast<std::size_t>(length));
        // An array is listed as its first element; it is set by its own name.
        if (uniform.ends_with("[0]")) {
            uniform.resize(uniform.size() - 3);
        }
        // Active uniforms that live in a uniform block have no location and answer -1; they stay
        // out of the map.
        const GLint location = glGetUniformLocation(program_.Id(), uniform.c_str());
        if (location >= 0) {
            locations_.emplace(std::move(uniform), location);
        }
    }
}

GLint GlProgram::Location(std::string_view uniform) const {
    const auto it = locations_.find(uniform);
    return it != locations_.end() ? it->second : -1;
}

void GlProgram::Set(std::string_view uniform, int value) const {
    glUniform1i(Location(uniform), value);
}

void GlProgram::Set(std::string_view uniform, float value) const {
    glUniform1f(Location(uniform), value);
}

void GlProgram::Set(std::string_view uniform, const glm::vec2& v) const {
    glUniform2fv(Location(uniform), 1, &v.x);
}

void GlProgram::Set(std::string_view uniform, const glm::vec3& v) const {
    glUniform3fv(Location(uniform), 1, &v.x);
}

void GlProgram::Set(std::string_view uniform, const glm::vec4& v) const {
    glUniform4fv(Location(uniform), 1, &v.x);
}

void GlProgram::Set(std::string_view uniform, const glm::mat3& m) const {
    // No transpose: glm stores matrices column by column, as GL reads them.
    glUniformMatrix3fv(Location(uniform), 1, GL_FALSE, glm::value_ptr(m));
}

void GlProgram::Set(std::string_view uniform, const glm::mat4& m) const {
    glUniformMatrix4fv(Location(uniform), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace pz
