/*
 * Works out what a click would build at this moment and shows it on the board. Refresh lets
 * Compute combine the aimed cell, the queue's head and the rule book's merge list, then passes the
 * result to the border, the ghost and the marks; with no result it hides everything. Border, marks
 * and tints belong to tiles and buildings, so the references kept here record what was changed and
 * has to be undone.
 */
#include "board/PlacementPreview.h"

#include "board/Building.h"
#include "board/Grid.h"
#include "board/Tile.h"
#include "platform/base/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace pz {

namespace {
// Buildings stand at this height: the tiles' tops.
constexpr float kGroundY = 0.0f;
}  // namespace

PZ_REFERENCES(PlacementPreview, Component, ghost, bordered_, markedTiles_, markedBuildings_)

void PlacementPreview::AimAt(RuleBook::Cell cell) {
    aim_ = cell;
    // The frame number makes the aim expire by itself: Target uses it only in the same frame, so
    // the keyboard cursor has to repeat the call each frame or the pointer takes over again.
    aimFrame_ = Context().FrameCount();
}

void PlacementPreview::Refresh(const Grid& grid, bool canBuild) {
    std::optional<Shown> next = canBuild ? Compute(grid) : std::nullopt;
    // A cell without a tile counts as no preview, so the calls below can rely on a valid tile.
    Tile* tile = next ? grid.TileAt(next->tile.x, next->tile.y) : nullptr;
    if (tile == nullptr) {
        Hide();
        return;
    }
    SetBorder(tile);
    ShowGhost(grid, *tile, next->type);
    MarkMerges(grid, next->merges);
    // Moved last, because the calls above still read from it.
    shown_ = std::move(next);
}

void PlacementPreview::Hide() {
    shown_.reset();
    SetBorder(nullptr);
    if (MeshRenderer* renderer = ghost.Get(); renderer && renderer->GetSceneObject().ActiveSelf()) {
        renderer->GetSceneObject().SetActive(false);
    }
    ClearMarks();
}

void PlacementPreview::OnDisable() {
    // The border and the tints sit on other objects, which stay visible when this component is
    // disabled, so they have to be reset here.
    Hide();
}

std::optional<RuleBook::Cell> PlacementPreview::Target(const Grid& grid) const {
    if (aim_ && aimFrame_ == Context().FrameCount()) {
        return aim_;
    }
    const Camera* camera = Camera::Main(Context().Get<Scene>());
    if (camera == nullptr || !Context().Get<Input>().PointerInside()) {
        return std::nullopt;
    }
    // The very ray a click casts (Grid::OnLeftMouseClick): what the ghost
    // stands on is where a click now would build.
    const Ray ray = camera->ScreenPointToRay(Context().Get<Input>().PointerPosition());
    const auto hit = Context().Get<Physics>().Raycast(ray.origin, ray.direction, Grid::TILE_LAYER);
    const SceneObject* object = hit ? hit->object.Get() : nullptr;
    const Tile* tile = object ? object->GetComponent<Tile>() : nullptr;
    // Comparing the tile itself, not just its coordinates, rejects a tile that has the same x and
    // y but belongs to another grid.
    if (tile == nullptr || grid.TileAt(tile->x, tile->y) != tile) {
        return std::nullopt;  // off the board, or a tile of another board
    }
    return RuleBook::Cell{tile->x, tile->y};
}

std::optional<PlacementPreview::Shown> PlacementPreview::Compute(const Grid& grid) const {
    const std::optional<RuleBook::Cell> cell = Target(grid);
    const std::vector<int> queue = grid.NextBlockTypes();
    // A head that is missing reports -1, the same value as kEmpty, so there is no preview while
    // the head is being replaced.
    if (!cell || queue.empty() || queue.front() == RuleBook::kEmpty) {
        return std::nullopt;
    }
    const RuleBook::Board board = grid.BoardTypes();
    // OnBoard has to come first, since it guards the array access; a cell given to AimAt has not
    // been checked before this point.
    if (!RuleBook::OnBoard(*cell) || board[cell->x][cell->y] != RuleBook::kEmpty) {
        return std::nullopt;  // a taken tile: a click there is refused
    }
    return Shown{*cell, queue.front(), RuleBook::WouldMerge(board, *cell, queue.front())};
}

void PlacementPreview::ShowGhost(const Grid& grid, const Tile& tile, int type) {
    MeshRenderer* renderer = ghost.Get();
    const SceneObject* source = type >= 0 && type < static_cast<int>(grid.blocks.size())
                                    ? grid.blocks[type].Get()
                                    : nullptr;
    const MeshRenderer* model = source ? source->GetComponent<MeshRenderer>() : nullptr;
    if (renderer == nullptr || model == nullptr) {
        return;
    }
    // Mesh, scale and rotation come from the building's template rather than from the queue entry,
    // whose scale may still be growing from zero.
    renderer->mesh = model->mesh;
    renderer->tint = kGhostTint;
    renderer->castsShadow = false;
    Transform& transform = renderer->GetSceneObject().GetTransform();
    const glm::vec3 at = tile.GetTransform().WorldPosition();
    // Only x and z follow the tile. The height is fixed at 0 + 0.06, so how deep the tile itself
    // is sunk does not matter.
    transform.SetWorldPosition({at.x, kGroundY + kGhostHover, at.z});
    transform.SetLocalScale(source->GetTransform().LocalScale());
    transform.SetWorldRotation(source->GetTransform().LocalRotation());
    if (!renderer->GetSceneObject().ActiveSelf()) {
        renderer->GetSceneObject().SetActive(true);
    }
}

void PlacementPreview::MarkMerges(const Grid& grid, const std::vector<RuleBook::Cell>& merges) {
    // Last frame's marks go first; otherwise a building that has dropped out of the merge would
    // keep its tint, and the lists would grow with each refresh.
    ClearMarks();
    for (const RuleBook::Cell cell : merges) {
        Tile* tile = grid.TileAt(cell.x, cell.y);
        if (tile == nullptr) {
            continue;
        }
        tile->ShowMergeMark(kMarkColor);
        markedTiles_.emplace_back(tile);
        if (Building* building = tile->GetBuilding()) {
            if (auto* mesh = building->GetSceneObject().GetComponent<MeshRenderer>()) {
                mesh->tint = kMarkedTint;
                // Recorded only once the tint is really changed, so ClearMarks resets just the
                // buildings touched here.
                markedBuildings_.emplace_back(building);
            }
        }
    }
}

void PlacementPreview::ClearMarks() {
    for (const Ref<Tile>& ref : markedTiles_) {
        // Merges and level ends can destroy marked objects between two frames, so each reference
        // is tested before use.
        if (Tile* tile = ref.Get()) {
            tile->HideMergeMark();
        }
    }
    for (const Ref<Building>& ref : markedBuildings_) {
        if (Building* building = ref.Get()) {
            if (auto* mesh = building->GetSceneObject().GetComponent<MeshRenderer>()) {
                // The tint returns to plain white, not to a remembered value.
                mesh->tint = glm::vec4(1.0f);
            }
        }
    }
    markedTiles_.clear();
    markedBuildings_.clear();
}

void PlacementPreview::SetBorder(Tile* tile) {
    Tile* previous = bordered_.Get();
    // Resting on one tile costs nothing: the sprites are switched only when the target changes. A
    // null tile switches the old border off and leaves none recorded.
    if (previous == tile) {
        return;
    }
    if (previous != nullptr) {
        previous->ShowBorder(false);
    }
    bordered_ = tile;
    if (tile != nullptr) {
        tile->ShowBorder(true);
    }
}

}  // namespace pz
