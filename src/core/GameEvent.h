#pragma once

#include <string>
#include <vector>

#include "platform/base/Assets.h"

namespace pz {

class GameEventListener;

// A named event, one shared asset per name for the whole run. Raising it
// calls its listeners synchronously, from the last registered to the first.
class GameEvent : public DataAsset {
  public:
    explicit GameEvent(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    void Raise();
    void RegisterListener(GameEventListener& listener);
    void UnregisterListener(GameEventListener& listener);
    const std::vector<GameEventListener*>& Listeners() const { return eventListeners; }

  private:
    std::string name_;
    // Non-owning: listeners belong to the entity that made them and
    // unregister before they go.
    std::vector<GameEventListener*> eventListeners;
};

}  // namespace pz
