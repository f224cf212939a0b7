#pragma once

#include <vector>

#include "platform/render/RenderTypes.h"

namespace pz {

// What the world layer of a frame (the shadow map, the meshes, the world
// sprites and the vignette over them, everything but the particles, the
// sprites drawn over the world and the interface) is drawn from. Two
// frames with equal keys draw the same layer, so a renderer may keep the
// layer's pixels and reuse them. The key holds its meshes and images, so an
// address in it can never be reused by new ones while it is kept.
class WorldLayerKey {
  public:
    bool Matches(const RenderFrame& frame) const;
    void Remember(const RenderFrame& frame);
    void Forget();
    bool Empty() const { return !remembered_; }

  private:
    bool remembered_ = false;
    RenderFrame frame_;  // the remembered frame: its world layer only
};

}  // namespace pz
