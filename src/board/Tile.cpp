/*
 * Looks after one cell of the board: the building on it, its border and merge mark, its links to
 * neighbouring tiles and its entry in the save. Init resets the tile and has to run before
 * SetNeighbors, whose links it would clear. Whether the tile is taken follows from the block
 * reference alone, which AddBlock sets and RemoveBlock empties.
 */
#include "board/Tile.h"

#include "board/Building.h"
#include "core/GameState.h"
#include "platform/render/SpriteRenderer.h"

namespace pz {

namespace {
constexpr float kTileSink = 0.051f;
constexpr float kDropHeight = 0.2f;
constexpr float kLandingShadowHeight = 0.001f;
constexpr double kFallAwayLifetime = 3.0;
}  // namespace

PZ_REFERENCES(Tile, Entity, mergeMark, neighbors, block, border)

void Tile::Init(int tileX, int tileY) {
    // Save uses this name as its key, so Init has to come before saving, and a changed format
    // would no longer match entries stored under the old names.
    GetSceneObject().SetName("Tile_" + std::to_string(tileX) + "_" + std::to_string(tileY));
    block = {};
    neighbors.clear();
    x = tileX;
    y = tileY;
    border = GetSceneObject().GetComponentInChildren<SpriteRenderer>();
    if (SpriteRenderer* sprite = border.Get()) {
        sprite->SetEnabled(false);
    }
    HideMergeMark();
    // A relative move: each call lowers the tile by another 0.051, so Init is meant to run once
    // per tile.
    GetTransform().Translate({0.0f, -kTileSink, 0.0f});
}

void Tile::SetNeighbors(std::vector<Ref<Tile>> newNeighbors) {
    neighbors = std::move(newNeighbors);
}

bool Tile::AddBlock(SceneObject& blockTemplate) {
    // A taken tile refuses a second building; the caller learns it from the result and the first
    // one stays.
    if (block.Get() != nullptr) {
        return false;
    }
    Building* building = InstantiateEntity<Building>(blockTemplate);
    if (building == nullptr) {
        return false;
    }
    block = building;
    // The building starts 0.2 above the tile's own position, which leaves it a short drop onto the
    // board.
    building->GetTransform().SetWorldPosition(GetTransform().WorldPosition() +
                                              glm::vec3(0.0f, kDropHeight, 0.0f));
    building->SetShadow(kLandingShadowHeight);
    return true;
}

void Tile::RemoveBlock() {
    if (Building* building = block.Get()) {
        GetEngine().GetScene().Destroy(building->GetSceneObject());
    }
    // Emptied at once, so the tile counts as free without waiting for the scene to destroy the
    // object.
    block = {};
}

Building* Tile::GetBuilding() const {
    return block.Get();
}

int Tile::GetBlockType() const {
    const Building* building = block.Get();
    // The -1 equals RuleBook::kEmpty, so the value can go straight into a rule book board.
    return building == nullptr ? -1 : building->type;
}

void Tile::ShowBorder(bool show) {
    // Only switching on depends on the tile being free. Switching off always passes, so a border
    // shown before a building was placed can still be removed.
    if (!show || block.Get() == nullptr) {
        if (SpriteRenderer* sprite = border.Get()) {
            sprite->SetEnabled(show);
        }
    }
}

void Tile::ShowMergeMark(const glm::vec4& color) {
    if (SpriteRenderer* sprite = mergeMark.Get()) {
        sprite->SetColor(color);
        sprite->SetEnabled(true);
    }
}

void Tile::HideMergeMark() {
    if (SpriteRenderer* sprite = mergeMark.Get()) {
        sprite->SetEnabled(false);
    }
}

bool Tile::IsMergeMarkShown() const {
    const SpriteRenderer* sprite = mergeMark.Get();
    return sprite != nullptr && sprite->IsEnabled();
}

void Tile::Save() const {
    GameState::SaveBlockType(GetSceneObject().Name(), GetBlockType());
}

void Tile::FallingAnimation(float delay) {
    if (Building* building = block.Get()) {
        StartProcess(building->FallingAnimation(delay));
    }
    // The tile goes whether or not it held a building; the delay leaves it in place while the
    // building falls.
    GetEngine().GetScene().Destroy(GetSceneObject(), kFallAwayLifetime);
}

}  // namespace pz
