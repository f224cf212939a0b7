#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"

namespace pz {

// What a frame's shadow map is drawn from: the light's fitted view and
// every mesh that casts, as placed. While it stays the same from the frame
// the map was drawn for (a camera shake, particles, sprites, see-through
// or non-casting meshes and the interface change nothing in it), the map
// still holds, and a software renderer is spared setting up every caster's
// triangles again on the main thread. The key keeps no mesh alive: a mesh
// that died since is never taken for a new one at its address.
class ShadowCastersKey {
  public:
    // Starts the key of the frame being prepared.
    void Begin(const glm::mat4& lightViewProjection);
    void Add(const MeshDraw& caster);
    // Whether the frame begun casts what the map was last drawn from. Either
    // way the frame's key is the one remembered from now on, as its map is
    // about to be drawn when it differs.
    bool SameAsDrawn();
    // The map no longer holds what the key says (it was not drawn, or made anew).
    void Forget();

  private:
    struct Caster {
        const MeshData* address = nullptr;
        std::weak_ptr<const MeshData> mesh;
        glm::mat4 model{1.0f};
    };
    static bool Same(const Caster& drawn, const Caster& now);

    glm::mat4 light_{1.0f};
    std::vector<Caster> casters_;
    bool drawn_ = false;
    glm::mat4 drawnLight_{1.0f};
    std::vector<Caster> drawnCasters_;
};

}  // namespace pz
