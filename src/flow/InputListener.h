#pragma once

#include "core/Entity.h"

namespace pz {

class Input;
class UIButton;

// Turns the primary pointer button and the game's shortcut keys into events
// every frame; whoever listens decides whether they matter now.
//   Escape: closes the key help or About when shown, else pauses the game.
//   The window losing the keyboard to another one pauses a game as Escape
//   does, unless the player's settings say otherwise.
//   F1 or ?: opens or closes the key help.
//   Ctrl+N: a new game through the main menu's "New game" button, as a
//   click on it would; in a game, the game is first put away as Escape does.
class InputListener : public Entity {
    PZ_ENTITY(InputListener)

  public:
    static bool HelpKeyWentDown(const Input& input);
    static bool NewGameKeyWentDown(const Input& input);

  protected:
    void Update() override;

  private:
    bool PausesOnFocusLoss() const;
    // The main menu's "New game" button when it can take a press now.
    UIButton* NewGameButton();
    void PressNewGame();

    bool newGameWanted_ = false;  // Ctrl+N in a game: pressed once the menu is back
};

}  // namespace pz
