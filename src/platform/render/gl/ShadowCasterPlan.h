#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"

namespace pz {

// What a frame's shadow map took to draw: the casters drawn into it over the
// kept map's copy (or all of them without one), and whether the kept map
// was drawn anew first, with how many.
struct ShadowMapWork {
    int drawnCasters = 0;
    bool keptRedrawn = false;
    int keptCasters = 0;
};

// Which casters a frame's shadow map must draw. The map of the last frame
// holds while the light and every caster stand as they stood. When some
// move, the casters that held still come from a kept map of their own, so
// a frame of a merge chain draws only the buildings in flight: the island,
// the board and the buildings at rest cost a copy of the kept map instead of
// their triangles. The kept map is drawn anew only when one of its casters
// moves or goes, or the light turns, and then holds what stood still since
// the frame before. Decides only; no GL in here.
class ShadowCasterPlan {
  public:
    struct Caster {
        std::weak_ptr<const MeshData> mesh;  // holds its control block: never mistaken for another
        glm::mat4 model{1.0f};
    };

    struct Plan {
        bool holds = false;       // the last map is this frame's map: nothing to draw
        bool redrawKept = false;  // the kept map is drawn anew, from the casters marked kept
        // Per caster of the frame, in its order: in the kept map (copied),
        // or drawn over the copy into this frame's map.
        std::vector<bool> kept;
        bool AnyKept() const;
    };

    static Caster Of(const MeshDraw& draw) { return {draw.mesh, draw.model}; }

    // `casters` in the frame's order; `light` is the light's view-projection.
    Plan PlanFor(const std::vector<Caster>& casters, const glm::mat4& light);

  private:
    static bool Same(const Caster& a, const Caster& b);
    // Marks in `used` one caster of `in` for each of `wanted`; false when one
    // of `wanted` is not there.
    static bool MatchAll(const std::vector<Caster>& wanted, const std::vector<Caster>& in,
                         std::vector<bool>& used);

    std::vector<Caster> last_;  // the last map's casters
    glm::mat4 lastLight_{0.0f};
    bool hasLast_ = false;
    std::vector<Caster> kept_;  // the kept map's casters
    glm::mat4 keptLight_{0.0f};
    bool hasKept_ = false;
};

}  // namespace pz
