#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace pz {

class GameEvent;

// One entry of the event arguments: a game component or a 32-bit integer.
using EventArg = std::variant<Ref<Component>, std::int32_t>;

// The one component that gives code the events it raises by field. The
// fields are set in the start scene; the arguments are replaced by a raiser
// right before it raises, and nobody clears them.
class GameEventManager : public Component {
    PZ_COMPONENT(GameEventManager)

  public:
    GameEvent* OnBuildingCreated = nullptr;
    GameEvent* OnBuildingMerged = nullptr;
    GameEvent* OnBuildingPlaced = nullptr;
    GameEvent* OnFireworkCreated = nullptr;
    GameEvent* OnFireworkStop = nullptr;
    GameEvent* OnLeftMouseClick = nullptr;
    GameEvent* OnSubmitCity = nullptr;
    GameEvent* OnScoreChanged = nullptr;
    GameEvent* OnGameOver = nullptr;
    GameEvent* OnNewGame = nullptr;
    GameEvent* OnPauseGame = nullptr;
    GameEvent* OnGetNewJoker = nullptr;
    GameEvent* OnClickHighscores = nullptr;
    GameEvent* OnClickSound = nullptr;
    GameEvent* OnEnterButton = nullptr;
    GameEvent* OnFadeInScreen = nullptr;
    GameEvent* OnFadeOutScreen = nullptr;
    GameEvent* OnShowAdditionalScore = nullptr;
    std::optional<std::vector<EventArg>> eventArgs;

    // Every event field with its name, which is the name of the event it holds.
    using Field = std::pair<const char*, GameEvent * GameEventManager::*>;
    static const std::vector<Field>& Fields();

    // Raising through a field that the scene left empty does nothing.
    static void Raise(GameEvent* gameEvent);
    std::int32_t IntArg(std::size_t index) const;
    template <class T>
    T* ComponentArg(std::size_t index) const {
        if (!eventArgs || index >= eventArgs->size()) {
            return nullptr;
        }
        const auto* ref = std::get_if<Ref<Component>>(&(*eventArgs)[index]);
        return ref ? dynamic_cast<T*>(ref->Get()) : nullptr;
    }
};

}  // namespace pz
