#include "flow/Level.h"

#include "board/Grid.h"
#include "core/GameState.h"
#include "core/SharedGameData.h"
#include "effects/Environment.h"

namespace pz {

PZ_REFERENCES(Level, Entity, environment, grid)

void Level::SkipBuildUp() {
    skipBuildUp_ = true;
    if (Grid* board = grid.Get()) {
        board->SkipBuildUp();
    }
}

bool Level::IsBuiltUp() const {
    const Grid* board = grid.Get();
    return board != nullptr && board->IsInitialized();
}

Process Level::Load(bool isNewGame) {
    skipBuildUp_ = false;
    if (sharedGameData != nullptr) {
        SharedGameData& data = *sharedGameData;
        data.populationScore = isNewGame ? 0 : GameState::LoadPopulationScore();
        data.currentJokerCards = isNewGame ? data.jokerCardStartCount : GameState::LoadJokerCards();
        data.currentJokerPoints = isNewGame ? 0 : GameState::LoadJokerPoints();
        data.jokerPointLimit =
            isNewGame ? NEW_GAME_JOKER_POINT_LIMIT : GameState::LoadJokerPointLimit();
        data.isRunning = true;
        data.isGridReady = true;
    }
    environment = InstantiateEntity<Environment>();
    if (Environment* surroundings = environment.Get()) {
        surroundings->Show();
    }
    // Not cut short by a skip: the surroundings draw random numbers while
    // they rise, and the board must draw its start from the same point of
    // the sequence as in a game watched to the end.
    co_await WaitSeconds{GRID_DELAY};
    grid = InstantiateEntity<Grid>();
    if (Grid* board = grid.Get()) {
        board->Load(isNewGame);
        if (skipBuildUp_) {
            board->SkipBuildUp();
        }
    }
}

Process Level::UnloadLevelProcess() {
    if (Environment* surroundings = environment.Get()) {
        surroundings->Hide();
    }
    if (Grid* board = grid.Get()) {
        board->LetBlocksFallDown();
    }
    co_await WaitSeconds{UNLOAD_DELAY};
    SceneObject& self = GetSceneObject();
    for (std::size_t i = 0; i < self.ChildCount(); ++i) {
        GetEngine().GetScene().Destroy(self.Child(i));
    }
}

}  // namespace pz
