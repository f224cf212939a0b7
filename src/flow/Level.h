#pragma once

#include "core/Entity.h"
#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"

namespace pz {

class Environment;
class Grid;

// One game's board and surroundings: built by Load, torn down by
// UnloadLevelProcess. Also sets the score and joker counters for a new or
// continued game.
class Level : public Entity {
    PZ_ENTITY(Level)

  public:
    static constexpr double GRID_DELAY = 1.7;
    static constexpr double UNLOAD_DELAY = 2.0;
    static constexpr int NEW_GAME_JOKER_POINT_LIMIT = 250;

    Ref<Environment> environment;
    Ref<Grid> grid;

    Process Load(bool isNewGame);
    Process UnloadLevelProcess();
    // Ends the board's build-up or restore at once (see Grid::SkipBuildUp),
    // also when asked before the board is there, for this load.
    void SkipBuildUp();
    // The board is there and complete.
    bool IsBuiltUp() const;

    void VisitReferences(ReferenceVisitor& visitor) override;

  private:
    bool skipBuildUp_ = false;
};

}  // namespace pz
