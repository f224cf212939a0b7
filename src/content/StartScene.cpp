/*
 * Sets up what the game needs before its first frame. RegisterContent fills the engine's assets
 * and templates; Build then creates the scene objects that draw on them, so it has to run second,
 * as it finds events and templates by name. BuildEventManager is the first step of Build, but can
 * also be called by itself. All results are stored in the engine and its scene; nothing is kept
 * here between calls.
 */
#include "content/StartScene.h"

#include "content/BoardTemplates.h"
#include "content/EffectTemplates.h"
#include "content/FlowTemplates.h"
#include "content/GameEvents.h"
#include "content/ScreenTemplates.h"
#include "content/WiringCheck.h"
#include "core/GameEventManager.h"
#include "core/RunInfo.h"
#include "core/SharedGameData.h"
#include "flow/Game.h"
#include "flow/KeyboardCursor.h"
#include "flow/QuickStart.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Localization.h"

namespace pz {

void StartScene::RegisterContent(Engine& engine, const std::optional<std::string>& language,
                                 const std::optional<std::string>& languageSetting) {
    Assets& assets = engine.GetAssets();
    assets.Add(
        Localization::kAssetPath,
        Localization::Load(assets.Root(), {language, languageSetting},
                           Localization::LocaleVariables::FromEnvironment(), engine.GetConsole()));
    GameEvents::Register(assets);
    // Added empty so that the asset exists under its path from here on.
    assets.Add(RunInfo::kAssetPath, std::make_unique<RunInfo>());  // the start-up fills it in
    assets.RegisterJson(SharedGameData::kAssetPath, &SharedGameData::FromJson);
    BoardTemplates::Register(engine);
    EffectTemplates::Register(engine);
    ScreenTemplates::Register(engine);
    FlowTemplates::Register(engine);
}

// Goes through the manager's table of names and member pointers, so a field added to that table is
// filled here without a further line. The events must already be registered.
GameEventManager& StartScene::BuildEventManager(Engine& engine) {
    Assets& assets = engine.GetAssets();
    SceneObject& managerObject = engine.GetScene().CreateObject("GameEventManager");
    auto& manager = managerObject.AddComponent<GameEventManager>();
    // A field named after no game event stays empty: the wiring check names it.
    for (const auto& [name, field] : GameEventManager::Fields()) {
        // The name is tested first, so Get is asked only for names that are game events.
        manager.*field = GameEvents::IsGameEvent(name) ? GameEvents::Get(assets, name) : nullptr;
    }
    return manager;
}

void StartScene::Build(Engine& engine, const StartOptions& options) {
    Assets& assets = engine.GetAssets();
    BuildEventManager(engine);

    SceneObject& gameObject = engine.GetScene().CreateObject("Game");
    Game& game = gameObject.AddComponent<Game>();
    // The controller receives the template itself, unlike the counter and the notice below, which
    // are instantiated at once.
    game.fogTemplate = engine.GetTemplates().Find("Fog");
    // A name added here needs a handler in the controller too: the wiring check reports an entity
    // that listens to an event it does not handle.
    game.listeningEvents = GameEvents::List(assets, {"OnNewGame",
                                                     "OnContinueGame",
                                                     "OnPauseGame",
                                                     "OnGameOver",
                                                     "OnJokerMenu",
                                                     "OnJokerMenuCancel",
                                                     "OnPlaceJokerBuilding",
                                                     "OnTutorial",
                                                     "OnTutorialClose",
                                                     "OnTutorialHintYes",
                                                     "OnTutorialHintNo",
                                                     "OnHighscoreGameFinished",
                                                     "OnHelp",
                                                     "OnHelpClose",
                                                     "OnAbout",
                                                     "OnAboutClose",
                                                     "OnOptions",
                                                     "OnOptionsBack",
                                                     "OnOptionsLanguage",
                                                     "OnScores",
                                                     "OnScoresBack",
                                                     "OnNewGameCancel",
                                                     "OnNewGameStart"});

    if (options.showFps) {
        // Find gives null for a missing template; the start then goes on without the counter. The
        // save notice below is treated likewise, but depends on no option.
        if (SceneObject* counter = engine.GetTemplates().Find("FrameCounter")) {
            engine.GetScene().Instantiate(*counter, nullptr, false);
        }
    }
    if (SceneObject* notice = engine.GetTemplates().Find("SaveNotice")) {
        engine.GetScene().Instantiate(*notice, nullptr, false);
    }
    KeyboardCursor::Create(engine);
    if (options.quickstart) {
        engine.GetScene().CreateObject("QuickStart").AddComponent<QuickStart>();
    }
    // Built now, before the first frame, rather than in the frame that
    // first needs them: the level's island, buildings and board, the
    // in-game screen and its sounds would otherwise cost the first load a
    // frame of several milliseconds.
    engine.GetTemplates().BuildAll();
    // Comes last so that it sees the scene objects created above as well as the templates. Faults
    // are only logged: the returned count is dropped and the start continues.
    WiringCheck::Report(engine);
}

}  // namespace pz
