/*
 * Splits a frame's shadow casters into those a kept map already holds and those to draw over its
 * copy. PlanFor compares the frame with the one before and with the kept set, and updates both
 * records at once, so each plan presumes that the previous one was carried out.
 */
#include "platform/render/gl/ShadowCasterPlan.h"

#include <algorithm>

namespace pz {

bool ShadowCasterPlan::Plan::AnyKept() const {
    return std::find(kept.begin(), kept.end(), true) != kept.end();
}

bool ShadowCasterPlan::Same(const Caster& a, const Caster& b) {
    // Two weak pointers of which neither orders before the other share a control block; this holds
    // even after the mesh has died.
    return !a.mesh.owner_before(b.mesh) && !b.mesh.owner_before(a.mesh) && a.model == b.model;
}

bool ShadowCasterPlan::MatchAll(const std::vector<Caster>& wanted, const std::vector<Caster>& in,
                                std::vector<bool>& used) {
    used.assign(in.size(), false);
    for (const Caster& caster : wanted) {
        // Each match is used up, so duplicates count: wanted {A, A} against {A, B} fails, as the
        // second A finds index 0 taken.
        std::size_t i = 0;
        while (i < in.size() && (used[i] || !Same(caster, in[i]))) {
            ++i;
        }
        if (i == in.size()) {
            return false;
        }
        used[i] = true;
    }
    return true;
}

ShadowCasterPlan::Plan ShadowCasterPlan::PlanFor(const std::vector<Caster>& casters,
                                                 const glm::mat4& light) {
    Plan plan;
    const bool sameLight = hasLast_ && lastLight_ == light;
    if (sameLight && casters.size() == last_.size() &&
        std::equal(casters.begin(), casters.end(), last_.begin(), Same)) {
        plan.holds = true;
        return plan;
    }
    const bool keptHolds = hasKept_ && keptLight_ == light && MatchAll(kept_, casters, plan.kept);
    // A failed MatchAll can leave some marks in plan.kept, and a skipped one leaves it empty,
    // hence the fresh assign. If the last frame had {A, B, C} and only B moved, the marks become
    // {true, false, true}; under a changed light none is set and no kept map remains.
    if (!keptHolds) {
        // What stood still since the last frame makes the new kept map.
        plan.kept.assign(casters.size(), false);
        kept_.clear();
        if (sameLight) {
            std::vector<bool> unchanged(last_.size(), false);
            for (std::size_t i = 0; i < casters.size(); ++i) {
                for (std::size_t j = 0; j < last_.size(); ++j) {
                    if (!unchanged[j] && Same(casters[i], last_[j])) {
                        unchanged[j] = true;
                        plan.kept[i] = true;
                        kept_.push_back(casters[i]);
                        break;
                    }
                }
            }
        }
        hasKept_ = !kept_.empty();
        keptLight_ = light;
        plan.redrawKept = hasKept_;
    }
    last_ = casters;
    lastLight_ = light;
    hasLast_ = true;
    return plan;
}

}  // namespace pz
