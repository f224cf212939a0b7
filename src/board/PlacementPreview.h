#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "board/RuleBook.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace pz {

class Building;
class Grid;
class MeshRenderer;
class Tile;

// Shows what building on a tile would do before the player builds: the
// queue's next building as a translucent ghost on the free tile under the
// pointer (or under the keyboard cursor while it is shown), the tile's
// border, and a warm ring under each building that would merge
// away, chains included, as RuleBook::WouldMerge lists them. The grid
// drives it once a frame after its own update and says whether the player
// can build; it changes nothing on the board, in the queue or in the save.
class PlacementPreview : public Component {
    PZ_COMPONENT(PlacementPreview)

  public:
    struct Shown {
        RuleBook::Cell tile;
        int type = RuleBook::kEmpty;
        std::vector<RuleBook::Cell> merges;
    };

    // The preview stands still while the pointer rests: a ghost that bobbed
    // or marks that pulsed would have the whole world drawn anew every frame.
    static constexpr float kGhostAlpha = 0.55f;
    static constexpr glm::vec4 kGhostTint{1.25f, 1.25f, 1.35f, kGhostAlpha};
    static constexpr float kGhostHover = 0.06f;  // above the tile top: not built yet
    static constexpr glm::vec4 kMarkColor{1.0f, 0.86f, 0.42f, 0.85f};
    // A merging building is lit a little warmer and brighter.
    static constexpr glm::vec4 kMarkedTint{1.22f, 1.16f, 1.02f, 1.0f};

    Ref<MeshRenderer> ghost;  // set on the template: the ghost's mesh, inactive

    // Aims at `cell` in this frame instead of the pointer; the keyboard
    // cursor calls it before the updates while it is shown.
    void AimAt(RuleBook::Cell cell);
    // The frame's preview on `grid`; none unless `canBuild`.
    void Refresh(const Grid& grid, bool canBuild);
    // Takes every mark away and puts the marked buildings back as they were.
    void Hide();
    const std::optional<Shown>& Current() const { return shown_; }

    void VisitReferences(ReferenceVisitor& visitor) override;

  protected:
    void OnDisable() override;

  private:
    std::optional<RuleBook::Cell> Target(const Grid& grid) const;
    std::optional<Shown> Compute(const Grid& grid) const;
    void ShowGhost(const Grid& grid, const Tile& tile, int type);
    void MarkMerges(const Grid& grid, const std::vector<RuleBook::Cell>& merges);
    void SetBorder(Tile* tile);
    void ClearMarks();

    std::optional<Shown> shown_;
    std::optional<RuleBook::Cell> aim_;
    std::uint64_t aimFrame_ = 0;
    Ref<Tile> bordered_;
    std::vector<Ref<Tile>> markedTiles_;
    std::vector<Ref<Building>> markedBuildings_;
};

}  // namespace pz
