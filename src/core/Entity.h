#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameEventListener.h"
#include "core/GameEventManager.h"
#include "core/HandlerTable.h"
#include "core/Logger.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Templates.h"

namespace pz {

class GameEvent;
class SharedGameData;

// Base of every game component that takes part in events: connects it to
// the event manager and the shared game data, binds its handlers to the
// events it lists, creates child entities from templates, and unbinds
// when it is destroyed.
class Entity : public Component {
  public:
    Entity() = default;
    // A copy takes the configuration (listed events), never the bindings.
    Entity(const Entity& other) : Component(other), listeningEvents(other.listeningEvents) {}

    // Set on the template: the events this entity wants. May hold nullptr.
    std::vector<GameEvent*> listeningEvents;

    virtual void Init();

    // The running engine, for the game's own components; the engine's own
    // code below it reaches what it needs through Context().
    Engine& GetEngine() const { return Context().Get<Engine>(); }

    // By class name: clones the template at the path T::kClassName under
    // this entity (the template's placement becomes local to us), strips
    // "(Clone)", initialises the T and returns it.
    template <class T>
    T* InstantiateEntity() {
        SceneObject* source = GetEngine().GetTemplates().Find(T::kClassName);
        if (source == nullptr) {
            Logger::Log(std::string("missing template \"") + T::kClassName + "\"", LogLevel::ERROR);
            return nullptr;
        }
        return InstantiateEntity<T>(*source);
    }
    // From a given template, the same way.
    template <class T>
    T* InstantiateEntity(SceneObject& source) {
        SceneObject& clone = CloneUnderSelf(source, false);
        T* entity = clone.GetComponent<T>();
        if (entity != nullptr) {
            entity->Init();
        }
        return entity;
    }
    // Plain: clones under this entity keeping the template's world
    // placement and initialises nothing.
    SceneObject& InstantiateEntity(SceneObject& source) { return CloneUnderSelf(source, true); }

    bool IsInitialised() const { return listeners.has_value(); }
    // Whether the class has a handler for the event of that name.
    bool HandlesEvent(std::string_view name) const { return Handlers().Find(name) != nullptr; }

  protected:
    void OnDestroy() override;
    // The class's handlers; the base has none.
    virtual const HandlerTable& Handlers() const;

    GameEventManager* EventManager() const { return gameEventManager.Get(); }
    void RaiseEvent(GameEvent* gameEvent) const { GameEventManager::Raise(gameEvent); }

    Ref<GameEventManager> gameEventManager;
    SharedGameData* sharedGameData = nullptr;  // a shared asset: lives for the run
    std::optional<std::vector<std::unique_ptr<GameEventListener>>> listeners;

  private:
    SceneObject& CloneUnderSelf(SceneObject& source, bool keepWorld);
};

// For entity classes: Clone() and the class name used as template path.
#define PZ_ENTITY(ClassName)                                  \
  public:                                                     \
    static constexpr const char* kClassName = #ClassName;     \
    std::unique_ptr<::pz::Component> Clone() const override { \
        return std::make_unique<ClassName>(*this);            \
    }                                                         \
                                                              \
  private:

}  // namespace pz
