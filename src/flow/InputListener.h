#pragma once

#include "core/Entity.h"

namespace pz {

// Turns the primary pointer button and Escape into events every frame;
// whoever listens decides whether they matter now.
class InputListener : public Entity {
    PZ_ENTITY(InputListener)

  protected:
    void Update() override;
};

}  // namespace pz
