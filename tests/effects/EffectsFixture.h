#pragma once

#include <gtest/gtest.h>

#include <string>

#include "content/EffectTemplates.h"
#include "content/GameEvents.h"
#include "content/StartScene.h"
#include "core/Entity.h"
#include "core/GameEvent.h"
#include "core/GameEventManager.h"
#include "core/GameState.h"
#include "platform/audio/null/NullAudioDevice.h"
#include "platform/store/KeyValueStore.h"
#include "support/TestEngine.h"

namespace pz::test {

// The game's content and the scene object "GameEventManager", without the
// game controller (which would create its own effects).
inline void BuildEffectsScene(Engine& engine) {
    StartScene::RegisterContent(engine, std::string("en"));
    StartScene::BuildEventManager(engine);
}

// Stands in for the game controller: the entity the effects hang under.
class EffectsHost : public Entity {
    PZ_ENTITY(EffectsHost)
};

// A headless game with the start scene's content (the effect templates among
// it), the event manager, a host entity named "Game", and the persistent state on an in-memory
// store with its defaults (sound on).
class EffectsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        Logger::SetConsole(&t.console);
        BuildEffectsScene(t.engine);
        GameState::Attach(&store);
        GameState::Init();
        host = &t.GetScene().CreateObject("Game").AddComponent<EffectsHost>();
    }
    void TearDown() override {
        GameState::Attach(nullptr);
        Logger::SetConsole(nullptr);
    }

    template <class T>
    T& Create() {
        T* created = host->InstantiateEntity<T>();
        if (created == nullptr) {
            throw std::runtime_error(std::string("no template for ") + T::kClassName);
        }
        return *created;
    }
    GameEvent& Event(const std::string& name) {
        return *GameEvents::Get(t.engine.GetAssets(), name);
    }
    NullAudioDevice& Audio() { return dynamic_cast<NullAudioDevice&>(t.engine.GetAudio()); }
    double Now() const { return t.engine.Time(); }

    TestEngine t;
    KeyValueStore store;
    EffectsHost* host = nullptr;
};

}  // namespace pz::test
