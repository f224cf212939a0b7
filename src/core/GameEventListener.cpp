/*
 * Puts itself on the event's list when built and passes each raise to the stored handler with its
 * entity.
 */
#include "core/GameEventListener.h"

#include "core/GameEvent.h"

namespace pz {

GameEventListener::GameEventListener(GameEvent& gameEvent, const HandlerTable::Handler& response,
                                     Entity& obj)
    : gameEvent(&gameEvent), response(&response) {
    gameEvent.RegisterListener(*this);
    this->obj = &obj;
}

void GameEventListener::OnEventRaised() {
    (*response)(*obj);
}

}  // namespace pz
