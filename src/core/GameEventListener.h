#pragma once

#include "core/HandlerTable.h"

namespace pz {

class Entity;
class GameEvent;

// Binds one event to one handler of one entity; live from the moment it
// exists (it registers itself with its event).
class GameEventListener {
  public:
    GameEventListener(GameEvent& gameEvent, const HandlerTable::Handler& response, Entity& obj);
    GameEventListener(const GameEventListener&) = delete;
    GameEventListener& operator=(const GameEventListener&) = delete;

    void OnEventRaised();
    GameEvent& Event() const { return *gameEvent; }

  private:
    GameEvent* gameEvent;                   // assets live for the whole run
    const HandlerTable::Handler* response;  // handler tables are static
    Entity* obj;                            // the entity owns this listener
};

}  // namespace pz
