/*
 * Connects a component to the named events it lists and disconnects it when it is destroyed. Init
 * finds the manager in the scene, loads the shared data and makes one listener for each listed
 * event that the class has a handler for; a null entry or an event without a handler is passed
 * over. OnDestroy then takes those listeners off their events, which hold only plain pointers to
 * them.
 */
#include "core/Entity.h"

#include "core/GameEvent.h"
#include "core/SharedGameData.h"
#include "platform/base/Assets.h"

namespace pz {

namespace {
const std::string kCloneSuffix = "(Clone)";

// Removes every occurrence, so "House(Clone)(Clone)" becomes "House".
std::string WithoutCloneSuffix(std::string name) {
    for (std::size_t at = name.find(kCloneSuffix); at != std::string::npos;
         at = name.find(kCloneSuffix)) {
        name.erase(at, kCloneSuffix.size());
    }
    return name;
}
}  // namespace

void Entity::Init() {
    Engine& engine = GetEngine();
    if (SceneObject* managerObject = engine.GetScene().Find("GameEventManager")) {
        gameEventManager = managerObject->GetComponent<GameEventManager>();
    }
    sharedGameData = engine.GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath);
    // Created even if no event gets bound, as IsInitialised only asks whether the list exists.
    listeners.emplace();
    Logger::Log("Registering " + std::to_string(listeningEvents.size()) +
                    " listening-events on object " + GetSceneObject().Name(),
                LogLevel::FINEST);
    const HandlerTable& handlers = Handlers();
    for (GameEvent* gameEvent : listeningEvents) {
        if (gameEvent == nullptr) {
            continue;
        }
        if (const HandlerTable::Handler* handler = handlers.Find(gameEvent->Name())) {
            listeners->push_back(std::make_unique<GameEventListener>(*gameEvent, *handler, *this));
        }
    }
}

void Entity::OnDestroy() {
    Logger::Log("Entity destroyed. Unregister events.", LogLevel::FINEST);
    // Empty when Init never ran, so there is nothing to unregister.
    if (!listeners) {
        return;
    }
    for (const auto& listener : *listeners) {
        if (listener) {
            listener->Event().UnregisterListener(*listener);
        }
    }
}

const HandlerTable& Entity::Handlers() const {
    static const HandlerTable none;
    return none;
}

SceneObject& Entity::CloneUnderSelf(SceneObject& source, bool keepWorld) {
    SceneObject& clone = GetEngine().GetScene().Instantiate(source, &GetSceneObject(), keepWorld);
    clone.SetName(WithoutCloneSuffix(clone.Name()));
    return clone;
}

}  // namespace pz
