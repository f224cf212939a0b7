#pragma once

#include <vector>

#include "core/Entity.h"
#include "platform/scene/Ref.h"

namespace pz {

class Building;
class SpriteRenderer;

// One square of the board with room for one building. Its scene object's
// name, "Tile_<x>_<y>", is the key its building is saved under.
class Tile : public Entity {
    PZ_ENTITY(Tile)

  public:
    int x = 0;
    int y = 0;

    void Init(int x, int y);
    void SetNeighbors(std::vector<Ref<Tile>> neighbors);
    const std::vector<Ref<Tile>>& GetNeighbors() const { return neighbors; }

    // Builds a clone of `blockTemplate` on this tile; false if occupied.
    bool AddBlock(SceneObject& blockTemplate);
    void RemoveBlock();
    int GetBlockType() const;
    Building* GetBuilding() const;
    void ShowBorder(bool show);

    void Save() const;
    void FallingAnimation(float delay);

    void VisitReferences(ReferenceVisitor& visitor) override;

  private:
    std::vector<Ref<Tile>> neighbors;
    Ref<Building> block;
    Ref<SpriteRenderer> border;
};

}  // namespace pz
