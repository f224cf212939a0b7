#include "core/GameEvent.h"

#include <algorithm>

#include "core/GameEventListener.h"

namespace pz {

void GameEvent::Raise() {
    // The list is read afresh at every step and never copied: a listener
    // that leaves during its own call does not disturb the ones still to
    // come, and one added now is first called by the next raise.
    for (long i = static_cast<long>(eventListeners.size()) - 1; i >= 0; --i) {
        if (static_cast<std::size_t>(i) < eventListeners.size()) {
            eventListeners[static_cast<std::size_t>(i)]->OnEventRaised();
        }
    }
}

void GameEvent::RegisterListener(GameEventListener& listener) {
    if (std::find(eventListeners.begin(), eventListeners.end(), &listener) ==
        eventListeners.end()) {
        eventListeners.push_back(&listener);
    }
}

void GameEvent::UnregisterListener(GameEventListener& listener) {
    auto it = std::find(eventListeners.begin(), eventListeners.end(), &listener);
    if (it != eventListeners.end()) {
        eventListeners.erase(it);
    }
}

}  // namespace pz
