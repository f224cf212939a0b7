/*
 * Lists the manager's event fields by name, raises events and reads integer arguments for
 * handlers. Missing events and arguments are tolerated rather than reported.
 */
#include "core/GameEventManager.h"

#include "core/GameEvent.h"

namespace pz {

// The field's own name, spelled once.
#define PZ_EVENT_FIELD(name) Field(#name, &GameEventManager::name)

// A new event field needs an entry here too, or code that walks the list will not see it.
const std::vector<GameEventManager::Field>& GameEventManager::Fields() {
    static const std::vector<Field> fields = {
        PZ_EVENT_FIELD(OnBuildingCreated), PZ_EVENT_FIELD(OnBuildingMerged),
        PZ_EVENT_FIELD(OnBuildingPlaced),  PZ_EVENT_FIELD(OnFireworkCreated),
        PZ_EVENT_FIELD(OnFireworkStop),    PZ_EVENT_FIELD(OnLeftMouseClick),
        PZ_EVENT_FIELD(OnSubmitCity),      PZ_EVENT_FIELD(OnScoreChanged),
        PZ_EVENT_FIELD(OnGameOver),        PZ_EVENT_FIELD(OnNewGame),
        PZ_EVENT_FIELD(OnPauseGame),       PZ_EVENT_FIELD(OnGetNewJoker),
        PZ_EVENT_FIELD(OnClickHighscores), PZ_EVENT_FIELD(OnClickSound),
        PZ_EVENT_FIELD(OnEnterButton),     PZ_EVENT_FIELD(OnFadeInScreen),
        PZ_EVENT_FIELD(OnFadeOutScreen),   PZ_EVENT_FIELD(OnShowAdditionalScore),
    };
    return fields;
}

#undef PZ_EVENT_FIELD

void GameEventManager::Raise(GameEvent* gameEvent) {
    if (gameEvent != nullptr) {
        gameEvent->Raise();
    }
}

// Gives 0 when no arguments were set, the index is past the end or the entry holds a component; a
// caller cannot tell these from a 0 that was sent.
std::int32_t GameEventManager::IntArg(std::size_t index) const {
    if (!eventArgs || index >= eventArgs->size()) {
        return 0;
    }
    const auto* value = std::get_if<std::int32_t>(&(*eventArgs)[index]);
    return value ? *value : 0;
}

}  // namespace pz
