#pragma once

#include <vector>

#include "platform/render/RenderTypes.h"

namespace pz {

// What the interface layer of a frame (its screen-space images and texts)
// is drawn from. Two frames with equal keys draw the same interface, so a
// renderer may keep its pixels and put them back. The key holds the images
// it remembers, so that their addresses cannot be taken by new ones.
class InterfaceLayerKey {
  public:
    bool Matches(const RenderFrame& frame) const;
    void Remember(const RenderFrame& frame);
    void Forget();

  private:
    bool remembered_ = false;
    int width_ = 0;
    int height_ = 0;
    std::vector<UiDraw> ui_;
};

}  // namespace pz
