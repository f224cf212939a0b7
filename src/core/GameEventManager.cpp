#include "core/GameEventManager.h"

#include "core/GameEvent.h"

namespace pz {

void GameEventManager::Raise(GameEvent* gameEvent) {
    if (gameEvent != nullptr) {
        gameEvent->Raise();
    }
}

std::int32_t GameEventManager::IntArg(std::size_t index) const {
    if (!eventArgs || index >= eventArgs->size()) {
        return 0;
    }
    const auto* value = std::get_if<std::int32_t>(&(*eventArgs)[index]);
    return value ? *value : 0;
}

}  // namespace pz
