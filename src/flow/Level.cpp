#include "flow/Level.h"

#include "board/Grid.h"
#include "core/GameState.h"
#include "core/SharedGameData.h"
#include "effects/Environment.h"

namespace pz {

PZ_REFERENCES(Level, Entity, environment, grid)

Process Level::Load(bool isNewGame) {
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
    co_await WaitSeconds{GRID_DELAY};
    grid = InstantiateEntity<Grid>();
    if (Grid* board = grid.Get()) {
        board->Load(isNewGame);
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
