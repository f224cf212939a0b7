#pragma once

#include "platform/render/RenderTypes.h"

namespace pz {

class SceneContext;

// Turns the live scene into the frame the renderer draws: the main camera at
// the engine's viewport size, every active mesh, world sprite and particle,
// and the first active fog and post-process volume. Objects inactive in the
// hierarchy and disabled components are left out; `ui` stays empty.
class SceneRenderer {
  public:
    static RenderFrame Build(SceneContext& context);
};

}  // namespace pz
