#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/render/gl/GlObjects.h"

namespace pz {

// A linked vertex and fragment program. Its uniforms' locations are read
// once, as it links; setting a uniform it does not have (or one the driver
// found unused and dropped) does nothing, as in GL itself.
class GlProgram {
  public:
    // Throws std::runtime_error, with the driver's log, when a shader does
    // not compile or the two do not link; `name` says which program it is.
    GlProgram(const char* vertex, const char* fragment, std::string_view name);

    // `source` with `defines` ("#define NAME value" lines) after its
    // #version line: a variant of the program that decides at build time
    // what a uniform would decide per sample (a software renderer runs
    // both sides of a uniform branch).
    static std::string WithDefines(std::string_view source, std::string_view defines);

    void Use() const { glUseProgram(program_.Id()); }

    // -1 for a uniform the program does not have.
    GLint Location(std::string_view uniform) const;

    // The program must be in use.
    void Set(std::string_view uniform, int value) const;
    void Set(std::string_view uniform, float value) const;
    void Set(std::string_view uniform, const glm::vec2& v) const;
    void Set(std::string_view uniform, const glm::vec3& v) const;
    void Set(std::string_view uniform, const glm::vec4& v) const;
    void Set(std::string_view uniform, const glm::mat3& m) const;
    void Set(std::string_view uniform, const glm::mat4& m) const;

  private:
    // Looks names up without making a std::string of each.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };

    void ReadLocations();

    GlProgramName program_;
    std::unordered_map<std::string, GLint, NameHash, std::equal_to<>> locations_;
};

}  // namespace pz
