#pragma once

#include <vector>

#include <glm/glm.hpp>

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
    Ref<SpriteRenderer> mergeMark;  // set on the template, hidden until marked

    void Init(int x, int y);
    void SetNeighbors(std::vector<Ref<Tile>> neighbors);
    const std::vector<Ref<Tile>>& GetNeighbors() const { return neighbors; }

    // Builds a clone of `blockTemplate` on this tile; false if occupied.
    bool AddBlock(SceneObject& blockTemplate);
    void RemoveBlock();
    int GetBlockType() const;
    Building* GetBuilding() const;
    void ShowBorder(bool show);
    // The glow under a building that the placement preview says would merge.
    void ShowMergeMark(const glm::vec4& color);
    void HideMergeMark();
    bool IsMergeMarkShown() const;

    void Save() const;
    void FallingAnimation(float delay);

    void VisitReferences(ReferenceVisitor& visitor) override;

  private:
    std::vector<Ref<Tile>> neighbors;
    Ref<Building> block;
    Ref<SpriteRenderer> border;
};

}  // namespace pz
