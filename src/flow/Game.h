#pragma once

#include "core/Entity.h"
#include "core/GameAction.h"
#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"

namespace pz {

class AudioManager;
class Firework;
class InputListener;
class IsometricCamera;
class Level;
class PostProcessing;
class UI;

// The game controller: creates the long-lived components, owns the screen
// state and runs every move between main menu, game, joker menu, tutorial
// and game over as a process that passes through Busy.
class Game : public Entity {
    PZ_ENTITY(Game)

  public:
    Ref<SceneObject> fogTemplate;  // set in the scene
    Ref<IsometricCamera> isometricCamera;
    Ref<PostProcessing> postProcessing;
    Ref<AudioManager> audioManager;
    Ref<InputListener> inputListener;
    Ref<Firework> firework;
    Ref<UI> ui;
    Ref<Level> level;

    void VisitReferences(ReferenceVisitor& visitor) override;

  protected:
    const HandlerTable& Handlers() const override;
    void Awake() override;
    void Start() override;
    // While a level loads: a click or key skips its build-up.
    void Update() override;

    void OnNewGame();
    void OnNewGameCancel();
    void OnNewGameStart();
    void OnContinueGame();
    void OnPauseGame();
    void OnGameOver();
    void OnJokerMenu();
    void OnJokerMenuCancel();
    void OnPlaceJokerBuilding();
    void OnTutorial();
    void OnTutorialClose();
    void OnTutorialHintYes();
    void OnTutorialHintNo();
    void OnHighscoreGameFinished();
    // The key help opens over the main menu or a game and closes back to it;
    // About opens over the main menu.
    void OnHelp();
    void OnHelpClose();
    void OnAbout();
    void OnAboutClose();
    void OnOptions();
    void OnOptionsBack();
    void OnOptionsLanguage();
    void OnScores();
    void OnScoresBack();

  private:
    bool IsBusy() const;
    bool IsBoardIdle() const;
    template <class T>
    bool IsShown() const;
    bool IsGameOverShown() const;
    void SetAction(GameAction action);
    void InitEntities();

    Process InitProcess();
    Process AskNewGameProcess();
    Process NewGameCancelProcess();
    Process LoadGameProcess(bool isNewGame);
    Process PauseGameProcess();
    Process GameOverProcess();
    Process ShowJokerMenuProcess();
    Process HideJokerMenuProcess();
    Process TutorialProcess();
    Process TutorialHideProcess();
    Process TutorialHintYesProcess();
    Process TutorialHintNoProcess();
    template <class From, class To>
    Process SwitchScreenProcess(GameAction then);
    Process OnHighscoreGameFinishedProcess();
    template <class Overlay>
    Process CloseOverlayProcess(GameAction then);

    GameAction helpReturnsTo_ = GameAction::MainMenu;

    bool loadingLevel_ = false;
    bool skipWanted_ = false;
};

}  // namespace pz
