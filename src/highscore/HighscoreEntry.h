#pragma once

#include "core/Entity.h"

namespace pz {

// The entity of the online highscore screens. It has no state of its own:
// the service and the record live in HighscoreManager, and this is the
// component an upload runs on, so that the upload ends with its screen.
class HighscoreEntry : public Entity {
    PZ_ENTITY(HighscoreEntry)
};

}  // namespace pz
