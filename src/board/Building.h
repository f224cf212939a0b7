#pragma once

#include <glm/glm.hpp>

#include "core/Entity.h"
#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"

namespace pz {

// A building on the board or in the queue. While it falls its drop shadow
// is detached and follows it; its first contact after that decides whether
// it landed on a tile.
class Building : public Entity {
    PZ_ENTITY(Building)

  public:
    Ref<SceneObject> shadowObject;  // set on the template: the shadow child
    bool isPlaced = false;
    int type = 0;  // set on the template: the index of its template in the grid

    // Detaches the shadow and lays it, invisible, under the building at
    // height `yPosition`; the building counts as falling from now on.
    void SetShadow(float yPosition);
    // The fall-away at the end of a level: after `delay`, straight down forever.
    Process FallingAnimation(float delay);
    // A short sideways wobble across the screen that dies away and leaves the
    // building where it stood: the board's gentle "not here". Only a landed
    // building shakes, and one shake at a time.
    void Shake();
    bool IsShaking() const { return shaking_; }

    void VisitReferences(ReferenceVisitor& visitor) override;
    void Remap(const CloneMap& map) override;

  protected:
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnDestroy() override;

  private:
    Process ShakeAnimation(glm::vec3 rest);

    bool shaking_ = false;
};

}  // namespace pz
