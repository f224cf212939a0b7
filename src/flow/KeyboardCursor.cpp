#include "flow/KeyboardCursor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "board/Grid.h"
#include "board/PlacementPreview.h"
#include "board/Tile.h"
#include "content/Models.h"
#include "core/SharedGameData.h"
#include "platform/base/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UiSystem.h"

namespace pz {

namespace {

struct DirectionKey {
    std::string_view name;
    glm::vec2 arrow;  // on screen, y down
    // Read by the key's place rather than its name: the letters sit in a
    // different place, or not at all, on other layouts (AZERTY has Z Q S D
    // where W A S D are), while the arrows are named the same everywhere.
    bool byPlace = false;
};
constexpr glm::vec2 kUp{0.0f, -1.0f};
constexpr glm::vec2 kDown{0.0f, 1.0f};
constexpr glm::vec2 kLeft{-1.0f, 0.0f};
constexpr glm::vec2 kRight{1.0f, 0.0f};
constexpr std::array<DirectionKey, 8> kDirectionKeys{{{"Up", kUp},
                                                      {"W", kUp, true},
                                                      {"Down", kDown},
                                                      {"S", kDown, true},
                                                      {"Left", kLeft},
                                                      {"A", kLeft, true},
                                                      {"Right", kRight},
                                                      {"D", kRight, true}}};
constexpr std::array<std::string_view, 3> kPlaceKeys{"Return", "Keypad Enter", "Space"};
constexpr std::array<glm::ivec2, 4> kGridSteps{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};

// The turn that breaks the tie of an isometric view, whose grid axes lie on
// the screen's diagonals, the same way every time.
constexpr float kTurnRadians = 0.5235988f;  // 30 degrees
// Where directions are measured; any board point does for the flat views.
constexpr glm::vec3 kBoardCentre{2.0f, 0.0f, 2.0f};

bool KeyDown(const Input& input, std::string_view name) {
    return input.KeyWentDown(std::string(name));
}

// Clockwise on screen, where y points down.
glm::vec2 TurnClockwise(glm::vec2 v, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

glm::vec2 ScreenDirection(const Camera* camera, glm::ivec2 step) {
    if (camera == nullptr) {
        // The game's view: +x runs up and right, +y down and right.
        const glm::vec2 alongX{0.7071f, -0.7071f};
        const glm::vec2 alongY{0.7071f, 0.7071f};
        return static_cast<float>(step.x) * alongX + static_cast<float>(step.y) * alongY;
    }
    const glm::vec3 from = camera->WorldToScreenPoint(kBoardCentre);
    const glm::vec3 to = camera->WorldToScreenPoint(
        kBoardCentre + glm::vec3(static_cast<float>(step.x), 0.0f, static_cast<float>(step.y)));
    const glm::vec2 d{to.x - from.x, to.y - from.y};
    const float length = glm::length(d);
    return length > 1e-4f ? d / length : glm::vec2(0.0f);
}

}  // namespace

KeyboardCursor& KeyboardCursor::Create(Engine& engine) {
    Scene& scene = engine.GetScene();
    SceneObject& object = scene.CreateObject(kObjectName);
    SceneObject& outlineObject = scene.CreateObject("KeyboardCursorOutline", &object);
    outlineObject.GetTransform().SetLocalScale(glm::vec3(kSide, 1.0f, kSide));
    SpriteRenderer& renderer = outlineObject.AddComponent<SpriteRenderer>();
    renderer.sprite.shape = SpriteShape::Frame;
    renderer.sprite.lineWidth = kLine;
    renderer.color = kColor;
    outlineObject.SetActive(false);
    KeyboardCursor& cursor = object.AddComponent<KeyboardCursor>();
    cursor.outline = &renderer;
    cursor.Init();
    return cursor;
}

void KeyboardCursor::Awake() {
    // A weak handle: once the cursor is gone, its service does nothing.
    GetEngine().AddFrameService([self = Ref<KeyboardCursor>(this)] {
        if (KeyboardCursor* cursor = self.Get(); cursor && cursor->IsActiveAndEnabled()) {
            cursor->Step();
        }
    });
}

// Switched off or gone, the cursor hands the arrows back and lets go of the pointer.
void KeyboardCursor::OnDisable() {
    GetEngine().GetUi().SetArrowNavigation(true);
    if (click == Click::Pressed) {
        GetEngine().GetInput().ReleasePointer();
    }
    click = Click::None;
    HideOutline();
}

void KeyboardCursor::OnDestroy() {
    OnDisable();
    Entity::OnDestroy();
}

PZ_REFERENCES(KeyboardCursor, Entity, outline, grid)

bool KeyboardCursor::IsShown() const {
    const SpriteRenderer* renderer = outline.Get();
    return renderer != nullptr && renderer->GetSceneObject().ActiveInHierarchy();
}

void KeyboardCursor::Step() {
    if (!IsInitialised()) {
        Init();  // made some other way than Create: still finds the shared data
    }
    Engine& engine = GetEngine();
    Input& input = engine.GetInput();
    UiSystem& ui = engine.GetUi();
    // Only the player moves the pointer before this point of the frame: our
    // own move of the previous frame was cleared at its end.
    if (input.PointerMoved()) {
        keyboardMode = false;
    }
    const bool owns = OwnsBoard();
    ui.SetArrowNavigation(!owns);
    AdvanceClick(input, owns && keyboardMode);
    if (owns) {
        // The interface read the keys first; if it holds the focus, Return
        // and Space went to the focused element.
        FollowKeys(input, ui.HasFocus());
    }
    if (owns && keyboardMode) {
        ShowOutline();
        AimPreview();
    } else {
        HideOutline();
    }
}

Grid* KeyboardCursor::FindGrid() {
    Grid* current = grid.Get();
    if (current != nullptr && !current->GetSceneObject().IsDestroying()) {
        return current;
    }
    grid.Reset();
    for (const auto& root : GetEngine().GetScene().Roots()) {
        Grid* found = root->GetComponentInChildren<Grid>();
        if (found != nullptr && !found->GetSceneObject().IsDestroying() &&
            found->IsActiveAndEnabled()) {
            grid = found;
            return found;
        }
    }
    return nullptr;
}

bool KeyboardCursor::OwnsBoard() {
    if (sharedGameData == nullptr || sharedGameData->gameAction != GameAction::HighscoreGame) {
        return false;
    }
    const Grid* board = FindGrid();
    return board != nullptr && CurrentTile() != nullptr;
}

Tile* KeyboardCursor::CurrentTile() {
    const Grid* board = grid.Get();
    if (board == nullptr) {
        return nullptr;
    }
    if (Tile* tile = board->TileAt(cell.x, cell.y)) {
        return tile;
    }
    // A new or smaller board: the nearest tile there is.
    Tile* nearest = nullptr;
    int best = std::numeric_limits<int>::max();
    for (const Ref<Tile>& ref : board->Tiles()) {
        Tile* tile = ref.Get();
        if (tile == nullptr) {
            continue;
        }
        const int distance = std::abs(tile->x - cell.x) + std::abs(tile->y - cell.y);
        if (distance < best) {
            best = distance;
            nearest = tile;
        }
    }
    if (nearest != nullptr) {
        cell = {nearest->x, nearest->y};
    }
    return nearest;
}

void KeyboardCursor::FollowKeys(const Input& input, bool uiTookActivation) {
    for (const DirectionKey& key : kDirectionKeys) {
        const bool down =
            key.byPlace ? input.KeyAtWentDown(std::string(key.name)) : KeyDown(input, key.name);
        if (!down) {
            continue;
        }
        GetEngine().GetUi().ClearFocus();
        if (keyboardMode) {
            MoveBy(key.arrow);
        }
        keyboardMode = true;  // the first key only shows the cursor
    }
    const bool place = std::any_of(kPlaceKeys.begin(), kPlaceKeys.end(),
                                   [&](std::string_view name) { return KeyDown(input, name); });
    if (place && !uiTookActivation) {
        if (keyboardMode) {
            StartClick();
        }
        keyboardMode = true;
    }
}

glm::ivec2 KeyboardCursor::StepFor(const Camera* camera, glm::vec2 arrow) {
    const glm::vec2 target = TurnClockwise(arrow, kTurnRadians);
    glm::ivec2 best = kGridSteps[0];
    float bestDot = -std::numeric_limits<float>::infinity();
    for (const glm::ivec2 step : kGridSteps) {
        const float dot = glm::dot(ScreenDirection(camera, step), target);
        if (dot > bestDot) {
            bestDot = dot;
            best = step;
        }
    }
    return best;
}

void KeyboardCursor::MoveBy(glm::vec2 arrow) {
    const Grid* board = grid.Get();
    if (board == nullptr) {
        return;
    }
    const glm::ivec2 next = cell + StepFor(Camera::Main(GetEngine().GetScene()), arrow);
    if (board->TileAt(next.x, next.y) != nullptr) {
        cell = next;  // at an edge the cursor stays
    }
}

void KeyboardCursor::StartClick() {
    if (click != Click::None) {
        return;  // one click at a time
    }
    const Tile* tile = CurrentTile();
    const Camera* camera = Camera::Main(GetEngine().GetScene());
    if (tile == nullptr || camera == nullptr) {
        return;
    }
    const glm::vec3 screen = camera->WorldToScreenPoint(TileTop(*tile));
    if (!(screen.z > 0.0f)) {
        return;  // behind the camera: no click could reach it
    }
    GetEngine().GetInput().MovePointer({screen.x, screen.y});
    click = Click::Moved;
}

void KeyboardCursor::AdvanceClick(Input& input, bool stillOurs) {
    switch (click) {
        case Click::None:
            break;
        case Click::Moved:
            if (stillOurs) {
                input.PressPointer();
                click = Click::Pressed;
            } else {
                click = Click::None;  // the player took the pointer back
            }
            break;
        case Click::Pressed:
            input.ReleasePointer();  // always: a press never stays held
            click = Click::None;
            break;
    }
}

void KeyboardCursor::ShowOutline() {
    SpriteRenderer* renderer = outline.Get();
    const Tile* tile = CurrentTile();
    if (renderer == nullptr || tile == nullptr) {
        HideOutline();
        return;
    }
    SceneObject& object = renderer->GetSceneObject();
    object.GetTransform().SetWorldPosition(TileTop(*tile) + glm::vec3(0.0f, kLift, 0.0f));
    if (!object.ActiveSelf()) {
        object.SetActive(true);
    }
}

// The ghost of the next building stands on the cursor's tile, not under
// the pointer, while the cursor is shown.
void KeyboardCursor::AimPreview() {
    const Grid* board = grid.Get();
    PlacementPreview* preview = board ? board->Preview() : nullptr;
    if (preview != nullptr) {
        preview->AimAt({cell.x, cell.y});
    }
}

void KeyboardCursor::HideOutline() {
    if (SpriteRenderer* renderer = outline.Get();
        renderer && renderer->GetSceneObject().ActiveSelf()) {
        renderer->GetSceneObject().SetActive(false);
    }
}

glm::vec3 KeyboardCursor::TileTop(const Tile& tile) {
    return tile.GetTransform().WorldPosition() + glm::vec3(0.0f, models::kTileTop, 0.0f);
}

}  // namespace pz
