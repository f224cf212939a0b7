#pragma once

#include <string>
#include <vector>

#include "core/ScoreHistory.h"
#include "platform/scene/Ref.h"
#include "platform/ui/LocalizedString.h"
#include "ui/UIEntity.h"

namespace pz {

class UIText;

// The best cities: one line per game of the list (place, population,
// highest building, turns, merges, longest chain, date) and the totals
// below. The game the player can continue is marked where it stands now
// when it would make the list; without one, the last finished game is
// marked when it made it.
class UIScores : public UIEntity {
    PZ_ENTITY(UIScores)

  public:
    static constexpr int COLUMNS = 7;
    static constexpr glm::vec4 MARK_COLOR{0.95f, 0.55f, 0.18f, 1.0f};

    // Set on the template: COLUMNS cells for each of ScoreHistory::kLength
    // lines, line by line.
    std::vector<Ref<UIText>> cells;
    Ref<UIText> emptyText;    // shown while no game has finished
    Ref<UIText> totalsText;   // games played and time played
    LocalizedString strings;  // the table the texts come from

    void Init() override;

    // The texts of one line.
    std::vector<std::string> LineTexts(int place, const ScoreEntry& entry) const;
    // "3 h 07 min"
    std::string Duration(int seconds) const;

    void VisitReferences(ReferenceVisitor& visitor) override;

  private:
    std::string Tr(const std::string& key) const;
};

}  // namespace pz
