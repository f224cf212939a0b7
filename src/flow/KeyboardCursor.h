#pragma once

#include <glm/glm.hpp>

#include "core/Entity.h"
#include "platform/scene/Ref.h"

namespace pz {

class Camera;
class Grid;
class Input;
class SceneObject;
class SpriteRenderer;
class Tile;

// Plays the board without a mouse. While a board exists and the game is in
// HighscoreGame, the arrow keys and the keys in the places of W/A/S/D (read by
// place, so Z/Q/S/D on AZERTY) move a tile cursor (an outline
// lying on the tile) and Return, "Keypad Enter" or Space place the queue's
// head there by clicking the tile through the engine's Input, the way the
// mouse does; the interface keeps Tab, and while one of its elements has the
// focus, Return and Space press that element instead. A pointer movement
// hides the cursor until the next cursor key; the first key after that only
// shows it again. While it is shown, the board's placement preview stands on
// its tile instead of under the pointer.
//
// Directions follow the view: each arrow steps to the neighbouring tile whose
// on-screen direction is nearest the arrow's turned 30 degrees clockwise. In
// the game's isometric view (camera at -x, +z) that makes Up = x + 1 (away
// from the viewer, up and right on screen), Right = y + 1, Down = x - 1 and
// Left = y - 1. The cursor stops at the board's edges.
//
// Its work runs as a frame service registered when it enters the scene,
// right after the interface's pointer events and before every update, so
// all updates of a frame see the click it makes. Create it outside the frame
// services (the start scene). A click goes: pointer moved onto the tile, then
// pressed on the next frame (so PointerOverUi() in that frame's updates is
// about the tile's point), then released on the one after.
class KeyboardCursor : public Entity {
    PZ_ENTITY(KeyboardCursor)

  public:
    static constexpr const char* kObjectName = "KeyboardCursor";
    static constexpr float kLift = 0.01f;  // above the tile top
    static constexpr float kSide = 0.96f;  // of a tile
    static constexpr float kLine = 0.08f;  // fraction of the side
    static constexpr glm::vec4 kColor{1.0f, 0.8f, 0.2f, 1.0f};

    // The scene object kObjectName with the cursor and its outline, initialised.
    static KeyboardCursor& Create(Engine& engine);

    // Set by Create: the outline, a child object shown only in keyboard mode.
    Ref<SpriteRenderer> outline;

    glm::ivec2 Cell() const { return cell; }
    bool IsKeyboardMode() const { return keyboardMode; }
    bool IsShown() const;
    // The grid step an arrow makes under `camera` (nullptr: the game's view).
    static glm::ivec2 StepFor(const Camera* camera, glm::vec2 arrow);

    // One frame's work; the frame service calls it.
    void Step();

    void VisitReferences(ReferenceVisitor& visitor) override;

  protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    enum class Click { None, Moved, Pressed };

    Grid* FindGrid();
    bool OwnsBoard();
    Tile* CurrentTile();
    void FollowKeys(const Input& input, bool uiTookActivation);
    void MoveBy(glm::vec2 arrow);
    void StartClick();
    void AdvanceClick(Input& input, bool stillOurs);
    void ShowOutline();
    void HideOutline();
    void AimPreview();
    static glm::vec3 TileTop(const Tile& tile);

    Ref<Grid> grid;
    glm::ivec2 cell{2, 2};
    bool keyboardMode = false;
    Click click = Click::None;
};

}  // namespace pz
