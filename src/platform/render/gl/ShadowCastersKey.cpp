/*
 * Collects a frame's casters and compares them, in order, with those the shadow map was last drawn
 * from. Begin comes first, then an Add per caster, then one SameAsDrawn, which takes over the new
 * list on a difference.
 */
#include "platform/render/gl/ShadowCastersKey.h"

#include <algorithm>
#include <utility>

namespace pz {

void ShadowCastersKey::Begin(const glm::mat4& lightViewProjection) {
    light_ = lightViewProjection;
    casters_.clear();
}

void ShadowCastersKey::Add(const MeshDraw& caster) {
    casters_.push_back({caster.mesh.get(), caster.mesh, caster.model});
}

bool ShadowCastersKey::Same(const Caster& drawn, const Caster& now) {
    // The frame's own mesh is alive, so a dead one at its address was another.
    return drawn.address == now.address && !drawn.mesh.expired() && drawn.model == now.model;
}

bool ShadowCastersKey::SameAsDrawn() {
    if (drawn_ && light_ == drawnLight_ &&
        std::equal(drawnCasters_.begin(), drawnCasters_.end(), casters_.begin(), casters_.end(),
                   Same)) {
        return true;
    }
    drawn_ = true;
    drawnLight_ = light_;
    // The swap leaves the older list in casters_ until Begin clears it, so a second call without
    // Begin would compare the wrong casters.
    std::swap(drawnCasters_, casters_);
    return false;
}

void ShadowCastersKey::Forget() {
    drawn_ = false;
    drawnCasters_.clear();
    casters_.clear();
}

}  // namespace pz
