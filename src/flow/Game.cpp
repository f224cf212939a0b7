#include "flow/Game.h"

#include "board/Grid.h"
#include "core/GameState.h"
#include "core/SharedGameData.h"
#include "effects/AudioManager.h"
#include "effects/Firework.h"
#include "effects/IsometricCamera.h"
#include "effects/PostProcessing.h"
#include "flow/InputListener.h"
#include "flow/Level.h"
#include "highscore/HighscoreManager.h"
#include "platform/base/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/UiSystem.h"
#include "ui/UI.h"
#include "ui/UIAbout.h"
#include "ui/UIGameOver.h"
#include "ui/UIHelp.h"
#include "ui/UIHighscoreGame.h"
#include "ui/UIJokerMenu.h"
#include "ui/UIMainMenu.h"
#include "ui/UINewGameQuestion.h"
#include "ui/UIOptions.h"
#include "ui/UIScores.h"
#include "ui/UITutorial.h"
#include "ui/UITutorialHint.h"

namespace pz {

namespace {
constexpr float kGameScreenDelay = 5.0f;
constexpr float kGameOverScreenDelay = 2.0f;

// Waits for a screen change of the UI, or for nothing when there is no UI.
template <class T>
Process ShowScreen(UI* ui, float delay) {
    if (ui != nullptr) {
        co_await ui->Show<T>(delay);
    }
}
template <class T>
Process HideScreen(UI* ui, float delay) {
    if (ui != nullptr) {
        co_await ui->Hide<T>(delay);
    }
}
}  // namespace

const HandlerTable& Game::Handlers() const {
    static const HandlerTable table = HandlerTable::Of<Game>({
        {"OnNewGame", &Game::OnNewGame},
        {"OnNewGameCancel", &Game::OnNewGameCancel},
        {"OnNewGameStart", &Game::OnNewGameStart},
        {"OnContinueGame", &Game::OnContinueGame},
        {"OnPauseGame", &Game::OnPauseGame},
        {"OnGameOver", &Game::OnGameOver},
        {"OnJokerMenu", &Game::OnJokerMenu},
        {"OnJokerMenuCancel", &Game::OnJokerMenuCancel},
        {"OnPlaceJokerBuilding", &Game::OnPlaceJokerBuilding},
        {"OnTutorial", &Game::OnTutorial},
        {"OnTutorialClose", &Game::OnTutorialClose},
        {"OnTutorialHintYes", &Game::OnTutorialHintYes},
        {"OnTutorialHintNo", &Game::OnTutorialHintNo},
        {"OnHighscoreGameFinished", &Game::OnHighscoreGameFinished},
        {"OnHelp", &Game::OnHelp},
        {"OnHelpClose", &Game::OnHelpClose},
        {"OnAbout", &Game::OnAbout},
        {"OnAboutClose", &Game::OnAboutClose},
        {"OnOptions", &Game::OnOptions},
        {"OnOptionsBack", &Game::OnOptionsBack},
        {"OnOptionsLanguage", &Game::OnOptionsLanguage},
        {"OnScores", &Game::OnScores},
        {"OnScoresBack", &Game::OnScoresBack},
    });
    return table;
}

PZ_REFERENCES(Game, Entity, isometricCamera, postProcessing, audioManager, inputListener, firework,
              ui, level)

void Game::Awake() {
    // From here on the running game prints only its errors.
    Logger::SetLogLevel(LogLevel::ERROR);
}

void Game::Start() {
    Init();
    StartProcess(InitProcess());
}

// The build-up of the board and the wait for the game's screen are for
// watching; a player who clicks or presses a key has seen enough. The board
// comes out as it would have, and its screen fades in as soon as it is done.
void Game::Update() {
    if (!loadingLevel_) {
        return;
    }
    Level* current = level.Get();
    const Input& input = GetEngine().GetInput();
    if (!skipWanted_ && (input.PointerWentDown() || input.AnyKeyWentDown())) {
        skipWanted_ = true;
        if (current != nullptr) {
            current->SkipBuildUp();
        }
    }
    UI* root = ui.Get();
    if (skipWanted_ && root != nullptr && current != nullptr && current->IsBuiltUp()) {
        for (UIEntity* screen : {static_cast<UIEntity*>(root->Shown<UIHighscoreGame>()),
                                 static_cast<UIEntity*>(root->Shown<UITutorialHint>())}) {
            if (screen != nullptr) {
                screen->SkipDelay();
            }
        }
    }
}

bool Game::IsBusy() const {
    return sharedGameData == nullptr || sharedGameData->gameAction == GameAction::Busy;
}

bool Game::IsBoardIdle() const {
    const Level* current = level.Get();
    const Grid* board = current != nullptr ? current->grid.Get() : nullptr;
    return board != nullptr && board->IsInitialized() && board->IsNextTileReady() &&
           board->IsMergeProcessComplete() && !board->IsTurnRunning() &&
           !board->IsJokerReplacementRunning();
}

template <class T>
bool Game::IsShown() const {
    const UI* root = ui.Get();
    return root != nullptr && root->IsShown<T>();
}

bool Game::IsGameOverShown() const {
    const UI* root = ui.Get();
    const UIGameOver* screen = root != nullptr ? root->Shown<UIGameOver>() : nullptr;
    return screen != nullptr && screen->IsShown();
}

void Game::SetAction(GameAction action) {
    if (sharedGameData != nullptr) {
        sharedGameData->gameAction = action;
    }
    // A game in play keeps the screen awake while the player thinks; the
    // menus (a paused game is one) let it sleep. A transition changes nothing.
    if (action != GameAction::Busy) {
        const bool inPlay = action == GameAction::HighscoreGame ||
                            action == GameAction::JokerMenu || action == GameAction::Tutorial;
        GetEngine().AllowScreenSaver(!inPlay);
    }
}

void Game::InitEntities() {
    isometricCamera = InstantiateEntity<IsometricCamera>();
    postProcessing = InstantiateEntity<PostProcessing>();
    audioManager = InstantiateEntity<AudioManager>();
    inputListener = InstantiateEntity<InputListener>();
    ui = InstantiateEntity<UI>();
    level = InstantiateEntity<Level>();
    if (SceneObject* fog = fogTemplate.Get()) {
        InstantiateEntity(*fog);
    }
    GameState::Init();
}

// ---- Handlers --------------------------------------------------------------

// A saved city is never thrown away by one click: the menu asks first, and
// while it asks only its answers count.
void Game::OnNewGame() {
    if (IsBusy() || IsShown<UINewGameQuestion>()) {
        return;
    }
    if (sharedGameData->gameAction == GameAction::MainMenu && GameState::IsGameSaved()) {
        StartProcess(AskNewGameProcess());
    } else {
        StartProcess(LoadGameProcess(true));
    }
}

void Game::OnNewGameCancel() {
    if (!IsBusy() && IsShown<UINewGameQuestion>()) {
        StartProcess(NewGameCancelProcess());
    }
}

// Also how the quick start begins: without the question, there is nothing
// to answer.
void Game::OnNewGameStart() {
    if (!IsBusy() && sharedGameData->gameAction == GameAction::MainMenu) {
        StartProcess(LoadGameProcess(true));
    }
}

void Game::OnContinueGame() {
    if (!IsBusy()) {
        StartProcess(LoadGameProcess(false));
    }
}

// Escape (and the pause button): a dialog closes the way its safe answer
// does; only a running game with none open pauses.
void Game::OnPauseGame() {
    if (IsBusy()) {
        return;
    }
    switch (sharedGameData->gameAction) {
        case GameAction::MainMenu:
            OnNewGameCancel();
            break;
        case GameAction::HighscoreGame:
            StartProcess(PauseGameProcess());
            break;
        case GameAction::JokerMenu:
            OnJokerMenuCancel();
            break;
        case GameAction::Tutorial:
            if (IsShown<UITutorialHint>()) {
                OnTutorialHintNo();
            } else {
                OnTutorialClose();
            }
            break;
        case GameAction::Options:
            OnOptionsBack();
            break;
        case GameAction::Scores:
            OnScoresBack();
            break;
        // The key help and About close through their own events.
        case GameAction::Help:
        case GameAction::About:
        case GameAction::GameOver:
        case GameAction::Busy:
            break;
    }
}

void Game::OnGameOver() {
    StartProcess(GameOverProcess());
}

// A joker replaces the head of the queue: only while the board is built
// and waits for its next building, not while a turn or the restore still
// moves the queue.
void Game::OnJokerMenu() {
    if (!IsBusy() && IsBoardIdle()) {
        StartProcess(ShowJokerMenuProcess());
    }
}

void Game::OnJokerMenuCancel() {
    if (!IsBusy()) {
        StartProcess(HideJokerMenuProcess());
    }
}

void Game::OnPlaceJokerBuilding() {
    if (!IsBusy()) {
        StartProcess(HideJokerMenuProcess());
    }
}

void Game::OnTutorial() {
    if (!IsBusy()) {
        StartProcess(TutorialProcess());
    }
}

void Game::OnTutorialClose() {
    if (!IsBusy()) {
        StartProcess(TutorialHideProcess());
    }
}

void Game::OnTutorialHintYes() {
    if (IsBusy()) {
        return;
    }
    StartProcess(TutorialHintYesProcess());
    GameState::SetHasSeenTutorialHint();
}

void Game::OnTutorialHintNo() {
    if (IsBusy()) {
        return;
    }
    StartProcess(TutorialHintNoProcess());
    GameState::SetHasSeenTutorialHint();
}

void Game::OnHighscoreGameFinished() {
    if (!IsBusy()) {
        StartProcess(OnHighscoreGameFinishedProcess());
    }
}

void Game::OnHelp() {
    if (sharedGameData == nullptr) {
        return;
    }
    const GameAction action = sharedGameData->gameAction;
    if (action == GameAction::MainMenu || action == GameAction::HighscoreGame) {
        helpReturnsTo_ = action;
        SetAction(GameAction::Help);
        GetEngine().GetUi().ClearFocus();  // the ring starts on the help's own button
        StartProcess(ShowScreen<UIHelp>(ui.Get(), 0.0f));
    }
}

void Game::OnHelpClose() {
    if (sharedGameData != nullptr && sharedGameData->gameAction == GameAction::Help) {
        StartProcess(CloseOverlayProcess<UIHelp>(helpReturnsTo_));
    }
}

void Game::OnAbout() {
    if (sharedGameData != nullptr && sharedGameData->gameAction == GameAction::MainMenu) {
        SetAction(GameAction::About);
        GetEngine().GetUi().ClearFocus();
        StartProcess(ShowScreen<UIAbout>(ui.Get(), 0.0f));
    }
}

void Game::OnAboutClose() {
    if (sharedGameData != nullptr && sharedGameData->gameAction == GameAction::About) {
        StartProcess(CloseOverlayProcess<UIAbout>(GameAction::MainMenu));
    }
}

void Game::OnOptions() {
    if (sharedGameData != nullptr && sharedGameData->gameAction == GameAction::MainMenu) {
        StartProcess(SwitchScreenProcess<UIMainMenu, UIOptions>(GameAction::Options));
    }
}

void Game::OnOptionsBack() {
    if (sharedGameData != nullptr && sharedGameData->gameAction == GameAction::Options) {
        StartProcess(SwitchScreenProcess<UIOptions, UIMainMenu>(GameAction::MainMenu));
    }
}

// The screen was built in the old language: it comes again in the new one.
void Game::OnOptionsLanguage() {
    if (sharedGameData != nullptr && sharedGameData->gameAction == GameAction::Options) {
        StartProcess(SwitchScreenProcess<UIOptions, UIOptions>(GameAction::Options));
    }
}

void Game::OnScores() {
    if (sharedGameData != nullptr && sharedGameData->gameAction == GameAction::MainMenu) {
        StartProcess(SwitchScreenProcess<UIMainMenu, UIScores>(GameAction::Scores));
    }
}

void Game::OnScoresBack() {
    if (sharedGameData != nullptr && sharedGameData->gameAction == GameAction::Scores) {
        StartProcess(SwitchScreenProcess<UIScores, UIMainMenu>(GameAction::MainMenu));
    }
}

// ---- Processes -------------------------------------------------------------

// The screen below was never hidden: it takes the keys again once the
// overlay has faded.
template <class Overlay>
Process Game::CloseOverlayProcess(GameAction then) {
    SetAction(GameAction::Busy);
    co_await HideScreen<Overlay>(ui.Get(), 0.0f);
    SetAction(then);
}

Process Game::InitProcess() {
    SetAction(GameAction::Busy);
    InitEntities();
    co_await ShowScreen<UIMainMenu>(ui.Get(), 0.0f);
    SetAction(GameAction::MainMenu);
}

Process Game::AskNewGameProcess() {
    SetAction(GameAction::Busy);
    co_await ShowScreen<UINewGameQuestion>(ui.Get(), 0.0f);
    SetAction(GameAction::MainMenu);
}

Process Game::NewGameCancelProcess() {
    SetAction(GameAction::Busy);
    co_await HideScreen<UINewGameQuestion>(ui.Get(), 0.0f);
    SetAction(GameAction::MainMenu);
}

Process Game::LoadGameProcess(bool isNewGame) {
    SetAction(GameAction::Busy);
    // The question (when it was asked) fades out with the menu.
    StartProcess(HideScreen<UINewGameQuestion>(ui.Get(), 0.0f));
    co_await HideScreen<UIMainMenu>(ui.Get(), 0.0f);
    loadingLevel_ = true;
    skipWanted_ = false;
    if (Level* current = level.Get()) {
        co_await current->Load(isNewGame);
    }
    if (GameState::HasSeenTutorialHint()) {
        co_await ShowScreen<UIHighscoreGame>(ui.Get(), kGameScreenDelay);
        loadingLevel_ = false;
        SetAction(GameAction::HighscoreGame);
    } else {
        co_await ShowScreen<UITutorialHint>(ui.Get(), kGameScreenDelay);
        loadingLevel_ = false;
        SetAction(GameAction::Tutorial);
    }
}

Process Game::PauseGameProcess() {
    if (sharedGameData == nullptr || !sharedGameData->isGridReady) {
        co_return;
    }
    SetAction(GameAction::Busy);
    co_await HideScreen<UIHighscoreGame>(ui.Get(), 0.0f);
    if (Level* current = level.Get()) {
        co_await current->UnloadLevelProcess();
    }
    co_await ShowScreen<UIMainMenu>(ui.Get(), 0.0f);
    SetAction(GameAction::MainMenu);
}

Process Game::GameOverProcess() {
    SetAction(GameAction::Busy);
    HighscoreManager::hasError = true;
    const int score = sharedGameData ? sharedGameData->populationScore : 0;
    if (sharedGameData != nullptr) {
        // Once the record holds this score a tie looks like a new record.
        sharedGameData->isNewRecord = score > 0 && HighscoreManager::IsNewPersonalRecord(score);
    }
    HighscoreManager::UpdateHighscoreCache(score);
    firework = InstantiateEntity<Firework>();
    co_await HideScreen<UIHighscoreGame>(ui.Get(), 0.0f);
    // The screen says which place the game took: the turn that ended it
    // saves that first.
    while (Level* current = level.Get()) {
        const Grid* board = current->grid.Get();
        if (board == nullptr || !board->IsTurnRunning()) {
            break;
        }
        co_await NextFrame{};
    }
    // The way back works as soon as the screen takes clicks, while the
    // population still counts up.
    const ProcessRef show = StartProcess(ShowScreen<UIGameOver>(ui.Get(), kGameOverScreenDelay));
    while (show.IsRunning() && !IsGameOverShown()) {
        co_await NextFrame{};
    }
    GameState::SetIsGameSaved(0);
    SetAction(GameAction::GameOver);
}

// From one screen straight to another, through Busy.
template <class From, class To>
Process Game::SwitchScreenProcess(GameAction then) {
    SetAction(GameAction::Busy);
    co_await HideScreen<From>(ui.Get(), 0.0f);
    co_await ShowScreen<To>(ui.Get(), 0.0f);
    SetAction(then);
}

Process Game::ShowJokerMenuProcess() {
    return SwitchScreenProcess<UIHighscoreGame, UIJokerMenu>(GameAction::JokerMenu);
}

Process Game::HideJokerMenuProcess() {
    return SwitchScreenProcess<UIJokerMenu, UIHighscoreGame>(GameAction::HighscoreGame);
}

Process Game::TutorialProcess() {
    return SwitchScreenProcess<UIHighscoreGame, UITutorial>(GameAction::Tutorial);
}

Process Game::TutorialHideProcess() {
    return SwitchScreenProcess<UITutorial, UIHighscoreGame>(GameAction::HighscoreGame);
}

Process Game::TutorialHintYesProcess() {
    return SwitchScreenProcess<UITutorialHint, UITutorial>(GameAction::Tutorial);
}

Process Game::TutorialHintNoProcess() {
    return SwitchScreenProcess<UITutorialHint, UIHighscoreGame>(GameAction::HighscoreGame);
}

Process Game::OnHighscoreGameFinishedProcess() {
    SetAction(GameAction::Busy);
    if (Firework* current = firework.Get()) {
        GetEngine().GetScene().Destroy(current->GetSceneObject());
    }
    co_await HideScreen<UIGameOver>(ui.Get(), 0.0f);
    if (Level* current = level.Get()) {
        co_await current->UnloadLevelProcess();
    }
    co_await ShowScreen<UIMainMenu>(ui.Get(), 0.0f);
    SetAction(GameAction::MainMenu);
}

}  // namespace pz
