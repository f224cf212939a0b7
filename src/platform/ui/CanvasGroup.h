#pragma once

#include "platform/scene/Component.h"

namespace pz {

// Settings for a whole interface subtree. Alphas multiply down the tree
// (nested groups too). A group that blocks no raycasts lets the pointer
// through to whatever lies below; a non-interactable one still takes the
// pointer, but nothing in it receives pointer events.
class CanvasGroup : public Component {
    PZ_COMPONENT(CanvasGroup)

  public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace pz
