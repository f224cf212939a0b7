/*
 * Sets up an engine with the game's content so that tests can show screens, click their elements
 * and check which events came out. A test shows a screen through the fixture, which starts the
 * UI's process on the host and runs frames until it ends; a click is then fed in as pointer input
 * at the element's middle. Events raised on the way reach the log, which keeps their order. Time
 * moves only when frames are run, so a process that is merely started still needs frames from the
 * test. The logger and the game state hold global pointers into the fixture, which its destructor
 * takes back.
 */
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "content/GameEvents.h"
#include "content/StartScene.h"
#include "core/GameEvent.h"
#include "core/GameEventManager.h"
#include "core/GameState.h"
#include "core/Logger.h"
#include "core/SharedGameData.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "support/TestEngine.h"
#include "ui/UI.h"

namespace pz::test {

// Stands in for the game controller: it owns the UI and waits for its
// screen changes in processes of its own.
class UiHost : public Entity {
    PZ_ENTITY(UiHost)
};

// Records the flow events the screens' buttons raise, in order, and the
// joker building a handler of OnPlaceJokerBuilding would see.
class ScreenEventLog : public Entity {
    PZ_ENTITY(ScreenEventLog)

  public:
    // This list decides which events the log listens to, and the table in Handlers decides which
    // method each one calls. A new event needs an entry in both.
    static const std::vector<std::string>& Events() {
        static const std::vector<std::string> names = {
            "OnNewGame",         "OnContinueGame",          "OnPauseGame",
            "OnJokerMenu",       "OnJokerMenuCancel",       "OnPlaceJokerBuilding",
            "OnTutorial",        "OnTutorialClose",         "OnTutorialHintYes",
            "OnTutorialHintNo",  "OnHighscoreGameFinished", "OnEnterButton",
            "OnClickContinue",   "OnClickNewGame",          "OnClickSound",
            "OnClickBackToMenu", "OnSwitchSound",           "OnTutorialNext",
            "OnTutorialPrevious"};
        return names;
    }

    std::vector<std::string> order;
    std::vector<int> jokerTypes;    // eventArgs[0] at each OnPlaceJokerBuilding
    std::vector<int> cardsAtPlace;  // the cards held at that moment

    // A name that is not among the listened events gives 0 just like one that was never raised, so
    // a misspelled name can make a check for 0 pass.
    int Count(const std::string& name) const {
        int n = 0;
        for (const std::string& seen : order) {
            n += seen == name ? 1 : 0;
        }
        return n;
    }

  protected:
    const HandlerTable& Handlers() const override {
        static const HandlerTable table = HandlerTable::Of<ScreenEventLog>({
            {"OnNewGame", &ScreenEventLog::OnNewGame},
            {"OnContinueGame", &ScreenEventLog::OnContinueGame},
            {"OnPauseGame", &ScreenEventLog::OnPauseGame},
            {"OnJokerMenu", &ScreenEventLog::OnJokerMenu},
            {"OnJokerMenuCancel", &ScreenEventLog::OnJokerMenuCancel},
            {"OnPlaceJokerBuilding", &ScreenEventLog::OnPlaceJokerBuilding},
            {"OnTutorial", &ScreenEventLog::OnTutorial},
            {"OnTutorialClose", &ScreenEventLog::OnTutorialClose},
            {"OnTutorialHintYes", &ScreenEventLog::OnTutorialHintYes},
            {"OnTutorialHintNo", &ScreenEventLog::OnTutorialHintNo},
            {"OnHighscoreGameFinished", &ScreenEventLog::OnHighscoreGameFinished},
            {"OnEnterButton", &ScreenEventLog::OnEnterButton},
            {"OnClickContinue", &ScreenEventLog::OnClickContinue},
            {"OnClickNewGame", &ScreenEventLog::OnClickNewGame},
            {"OnClickSound", &ScreenEventLog::OnClickSound},
            {"OnClickBackToMenu", &ScreenEventLog::OnClickBackToMenu},
            {"OnSwitchSound", &ScreenEventLog::OnSwitchSound},
            {"OnTutorialNext", &ScreenEventLog::OnTutorialNext},
            {"OnTutorialPrevious", &ScreenEventLog::OnTutorialPrevious},
        });
        return table;
    }

  private:
    void OnNewGame() { order.push_back("OnNewGame"); }
    void OnContinueGame() { order.push_back("OnContinueGame"); }
    void OnPauseGame() { order.push_back("OnPauseGame"); }
    void OnJokerMenu() { order.push_back("OnJokerMenu"); }
    void OnJokerMenuCancel() { order.push_back("OnJokerMenuCancel"); }
    // The argument and the card count are copied while the event is handled, because both sit in
    // shared objects that may change afterwards. Entry i of the two lists belongs to the same
    // raise.
    void OnPlaceJokerBuilding() {
        order.push_back("OnPlaceJokerBuilding");
        jokerTypes.push_back(EventManager()->IntArg(0));
        cardsAtPlace.push_back(sharedGameData->currentJokerCards);
    }
    void OnTutorial() { order.push_back("OnTutorial"); }
    void OnTutorialClose() { order.push_back("OnTutorialClose"); }
    void OnTutorialHintYes() { order.push_back("OnTutorialHintYes"); }
    void OnTutorialHintNo() { order.push_back("OnTutorialHintNo"); }
    void OnHighscoreGameFinished() { order.push_back("OnHighscoreGameFinished"); }
    void OnEnterButton() { order.push_back("OnEnterButton"); }
    void OnClickContinue() { order.push_back("OnClickContinue"); }
    void OnClickNewGame() { order.push_back("OnClickNewGame"); }
    void OnClickSound() { order.push_back("OnClickSound"); }
    void OnClickBackToMenu() { order.push_back("OnClickBackToMenu"); }
    void OnSwitchSound() { order.push_back("OnSwitchSound"); }
    void OnTutorialNext() { order.push_back("OnTutorialNext"); }
    void OnTutorialPrevious() { order.push_back("OnTutorialPrevious"); }
};

// A headless engine with the game's content and the one event manager, an
// in-memory store behind GameState, and a UI root under a stand-in
// controller. No game controller runs: the tests drive the screens.
class UiFixture {
  public:
    explicit UiFixture(EngineOptions options = TestEngine::DefaultOptions(),
                       const std::string& language = "en")
        : t(options) {
        // The store has to be attached before Init, so that the game state works on this fixture's
        // store and not on one from an earlier test.
        GameState::Attach(&store);
        GameState::Init();
        Logger::SetConsole(&t.console);
        StartScene::RegisterContent(t.engine, language);
        // The manager is built after the content is registered, since it takes its events from the
        // assets, and before the UI and the log are created.
        BuildEventManager();
        data = t.engine.GetAssets().Load<SharedGameData>(SharedGameData::kAssetPath);
        // Fixed starting values, so that a test depends only on what it sets itself. With no
        // points and a limit of 250, no joker is near.
        data->gameAction = GameAction::HighscoreGame;
        data->populationScore = 0;
        data->currentJokerPoints = 0;
        data->jokerPointLimit = 250;
        data->currentJokerCards = 0;
        host = &t.GetScene().CreateObject("Game").AddComponent<UiHost>();
        ui = host->InstantiateEntity<UI>();
        SceneObject& logObject = t.GetScene().CreateObject("EventLog");
        log = &logObject.AddComponent<ScreenEventLog>();
        // The events have to be listed before Init is called on the log.
        log->listeningEvents = GameEvents::List(t.engine.GetAssets(), ScreenEventLog::Events());
        log->Init();
    }
    // The body runs before the members are destroyed, so the global pointers to the console and
    // the store are cleared while both still exist.
    ~UiFixture() {
        Logger::SetConsole(nullptr);
        GameState::Attach(nullptr);
    }
    UiFixture(const UiFixture&) = delete;
    UiFixture& operator=(const UiFixture&) = delete;

    TestEngine t;
    KeyValueStore store;
    // This pointer and the ones below do not own what they point to; they are valid only as long
    // as the engine above.
    SharedGameData* data = nullptr;
    UiHost* host = nullptr;
    UI* ui = nullptr;
    ScreenEventLog* log = nullptr;

    // Looks the object up by the name BuildEventManager gives it, so the two names must stay the
    // same. The result is used without a null check.
    GameEventManager& Manager() {
        return *t.GetScene().Find("GameEventManager")->GetComponent<GameEventManager>();
    }
    // Arguments for the handlers have to be put into the manager's eventArgs before this call.
    void Raise(const std::string& event) { GameEvents::Get(t.engine.GetAssets(), event)->Raise(); }

    // Returns at once with a reference to the process; the caller runs the frames and can ask that
    // reference whether it is still running.
    ProcessRef Run(Process process) { return host->StartProcess(std::move(process)); }

    // Shows a screen with the given delay and runs frames until it is shown.
    template <class T>
    T* ShowNow(float delay = 0.0f) {
        // The wait ends after 2000 frames at the latest. The result comes from the list of active
        // screens and not from the process, so it is null when no screen of this class is listed.
        const ProcessRef show = Run(ui->Show<T>(delay));
        for (int i = 0; i < 2000 && show.IsRunning(); ++i) {
            t.Frames(1);
        }
        return Listed<T>();
    }
    // The last listed screen of exactly class T.
    template <class T>
    T* Listed() const {
        // Comparing type ids leaves out classes derived from T and makes the cast below valid. The
        // loop does not stop at a match, so the last of several wins.
        T* found = nullptr;
        for (const UI::ListedScreen& entry : ui->ActiveUIEntities()) {
            if (entry.type == typeid(T)) {
                found = static_cast<T*>(entry.screen.Get());
            }
        }
        return found;
    }

    // An active element of that name under the UI root.
    SceneObject* Find(const std::string& name) const { return Find(ui->GetSceneObject(), name); }
    template <class C>
    C* Part(const std::string& name) const {
        // Null means either that no active element has the name or that the element has no such
        // component.
        SceneObject* object = Find(name);
        return object != nullptr ? object->GetComponent<C>() : nullptr;
    }

    // Presses and releases the primary button over the middle of an element.
    void Click(const std::string& name) {
        SceneObject* element = Find(name);
        // A failure here ends only this call; the test goes on without the click having happened.
        ASSERT_NE(element, nullptr) << "no shown element " << name;
        ClickAt(element->GetComponent<RectTransform>()->ScreenRect().Center());
    }
    // Press and release each get a frame of their own, so the UI sees the button down before it
    // sees it up. One click therefore moves the game on by two frames.
    void ClickAt(const glm::vec2& point) {
        Input& input = t.engine.GetInput();
        input.MovePointer(point);
        input.PressPointer();
        t.Frames(1);
        input.ReleasePointer();
        t.Frames(1);
    }

  private:
    // Searches depth first, a parent before its children, and returns the first match when names
    // repeat. An object that is inactive or being destroyed hides its whole subtree, so elements
    // of a hidden page are not found.
    static SceneObject* Find(SceneObject& object, const std::string& name) {
        if (!object.ActiveInHierarchy() || object.IsDestroying()) {
            return nullptr;
        }
        if (object.Name() == name) {
            return &object;
        }
        for (const auto& child : object.Children()) {
            if (SceneObject* found = Find(*child, name)) {
                return found;
            }
        }
        return nullptr;
    }

    void BuildEventManager() {
        Assets& assets = t.engine.GetAssets();
        auto& manager =
            t.GetScene().CreateObject("GameEventManager").AddComponent<GameEventManager>();
        // Events are fetched by name from the same assets that Raise uses. Each field has to get
        // the event of its own name.
        auto event = [&](const char* name) { return GameEvents::Get(assets, name); };
        manager.OnEnterButton = event("OnEnterButton");
        manager.OnGetNewJoker = event("OnGetNewJoker");
        manager.OnPauseGame = event("OnPauseGame");
        manager.OnNewGame = event("OnNewGame");
        manager.OnShowAdditionalScore = event("OnShowAdditionalScore");
        manager.OnClickSound = event("OnClickSound");
    }
};

}  // namespace pz::test
