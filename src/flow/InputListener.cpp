#include "flow/InputListener.h"

#include <string>

#include "core/GameEvent.h"
#include "core/GameOptions.h"
#include "core/SharedGameData.h"
#include "platform/base/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "ui/UIButton.h"
#include "ui/UIMainMenu.h"

namespace pz {

bool InputListener::HelpKeyWentDown(const Input& input) {
    // "?" is its own key name on layouts with an unshifted "?"; on a US
    // keyboard it is Shift and "/".
    return input.KeyWentDown("F1") || input.KeyWentDown("?") ||
           (input.ShiftHeld() && input.KeyWentDown("/"));
}

bool InputListener::NewGameKeyWentDown(const Input& input) {
    return input.CtrlHeld() && input.KeyWentDown("N");
}

namespace {

GameEvent* Named(Engine& engine, const char* name) {
    return engine.GetAssets().Load<GameEvent>(std::string("Events/") + name);
}

}  // namespace

void InputListener::Update() {
    GameEventManager* manager = EventManager();
    if (manager == nullptr) {
        return;
    }
    const Input& input = GetEngine().GetInput();
    if (input.PointerWentDown()) {
        RaiseEvent(manager->OnLeftMouseClick);
    }
    const GameAction action =
        sharedGameData != nullptr ? sharedGameData->gameAction : GameAction::Busy;
    if (input.EscapeWentDown()) {
        newGameWanted_ = false;
        if (action == GameAction::Help) {
            RaiseEvent(Named(GetEngine(), "OnHelpClose"));
        } else if (action == GameAction::About) {
            RaiseEvent(Named(GetEngine(), "OnAboutClose"));
        } else {
            RaiseEvent(manager->OnPauseGame);
        }
    }
    // Losing the keyboard pauses a game as Escape would; the key help and
    // About simply stay open.
    const bool overlayShown = action == GameAction::Help || action == GameAction::About;
    if (input.FocusLost() && !overlayShown && PausesOnFocusLoss()) {
        RaiseEvent(manager->OnPauseGame);
    }
    if (HelpKeyWentDown(input)) {
        RaiseEvent(Named(GetEngine(), action == GameAction::Help ? "OnHelpClose" : "OnHelp"));
    }
    if (NewGameKeyWentDown(input)) {
        if (action == GameAction::MainMenu) {
            PressNewGame();
        } else if (action == GameAction::HighscoreGame) {
            newGameWanted_ = true;
            RaiseEvent(manager->OnPauseGame);
        }
    } else if (newGameWanted_ && action == GameAction::MainMenu) {
        PressNewGame();
    }
}

UIButton* InputListener::NewGameButton() {
    for (const auto& root : GetEngine().GetScene().Roots()) {
        const UIMainMenu* menu = root->GetComponentInChildren<UIMainMenu>();
        if (menu == nullptr || menu->GetSceneObject().IsDestroying()) {
            continue;
        }
        for (const Ref<UIButton>& ref : menu->buttons) {
            UIButton* button = ref.Get();
            if (button != nullptr && button->GetSceneObject().Name() == "NewGameButton") {
                return button;
            }
        }
    }
    return nullptr;
}

// The button's own press and release: whatever its click raises (a
// confirmation first, if it asks for one) happens as on a click.
void InputListener::PressNewGame() {
    UIButton* button = NewGameButton();
    if (button == nullptr || button->IsDisabled()) {
        return;
    }
    newGameWanted_ = false;
    button->OnPointerDown();
    button->OnPointerUp();
}

// The player's option, read at every focus loss, so that a change on the
// Options screen counts at once; without options (tests that build no
// application) a game pauses.
bool InputListener::PausesOnFocusLoss() const {
    const GameOptions* options = Context().Find<GameOptions>();
    return options == nullptr || options->Flag(GameOptions::PAUSE_ON_FOCUS_LOSS);
}

}  // namespace pz
