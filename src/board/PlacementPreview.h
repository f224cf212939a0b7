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
// border, and a warm pulsing glow under each building that would merge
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

    static constexpr float kGhostAlpha = 0.55f;
    static constexpr glm::vec4 kGhostTint{1.25f, 1.25f, 1.35f, kGhostAlpha};
    static constexpr float kGhostHover = 0.05f;  // above the tile top, plus the bob
    static constexpr float kGhostBob = 0.025f;
    static constexpr float kPulsesPerSecond = 1.1f;
    static constexpr glm::vec4 kMarkColor{1.0f, 0.86f, 0.42f, 1.0f};
    static constexpr float kMarkAlphaLow = 0.55f;
    static constexpr float kMarkAlphaHigh = 0.9f;
    // A merging building is lit a little warmer and brighter at the pulse's peak.
    static constexpr glm::vec4 kMarkedTintPeak{1.3f, 1.22f, 1.02f, 1.0f};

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
    void ShowGhost(const Grid& grid, const Tile& tile, int type, float pulse);
    void MarkMerges(const Grid& grid, const std::vector<RuleBook::Cell>& merges, float pulse);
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
