#pragma once

#include <glm/glm.hpp>

#include "platform/scene/Component.h"

namespace pz {

class Scene;

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f};  // unit length
};

// Looks along its object's local -z with +y up. Screen points are in
// drawable pixels with the origin at the top left (the pointer's space).
class Camera : public Component {
    PZ_COMPONENT(Camera)

  public:
    bool orthographic = true;
    float orthographicSize = 3.5f;  // half the view height in world units
    float fieldOfView = 40.0f;      // vertical, degrees, perspective
    float nearClip = 0.1f;
    float farClip = 200.0f;
    bool isMain = false;

    // The first live, enabled, active camera marked isMain, else the first
    // live, enabled, active one; nullptr when there is none.
    static Camera* Main(Scene& scene);

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(int viewportWidth, int viewportHeight) const;

    // x, y in pixels of the engine's viewport; z is the distance in front of
    // the camera along its view direction.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, int viewportWidth,
                                 int viewportHeight) const;
    // The ray through a screen point, starting on the near plane.
    Ray ScreenPointToRay(const glm::vec2& screen) const;
    Ray ScreenPointToRay(const glm::vec2& screen, int viewportWidth, int viewportHeight) const;

  private:
    // Lens values that cannot be used are replaced by working ones.
    struct Lens {
        float halfHeight;  // orthographic
        float tanHalfFov;  // perspective
        float nearClip;
        float farClip;
    };
    Lens SafeLens() const;
};

}  // namespace pz
