#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"
#include "platform/ui/LocalizedString.h"
#include "ui/UIEntity.h"

namespace pz {

class UIText;

// The screen of a full board: after its fade-in it counts the final
// population up from 0, fast at first and slower towards the end, then gives
// the number a short pulse; a click or key during the count shows the final
// number at once. It also says how the game stands to the record.
class UIGameOver : public UIEntity {
    PZ_ENTITY(UIGameOver)

  public:
    static constexpr float SCORE_INCREASE_SPEED = 2.5f;  // share of the gap per second
    static constexpr float SCALE_SCORE_UP_SPEED = 5.0f;
    static constexpr float SCALE_SCORE_DOWN_SPEED = 4.0f;
    static constexpr float MAX_SCALE_SCORE = 1.4f;
    static constexpr float GENTLE_SCALE_SCORE = 1.1f;

    // Set on the template.
    Ref<UIText> population;
    // Optional: "New record!" when this game set the personal record, else
    // the record with its label; empty while there is none.
    Ref<UIText> recordText;
    LocalizedString newRecordLocalizedText;
    LocalizedString recordLocalizedText;
    // Optional: which place among the best cities the game took ("Your 3rd
    // best city"); empty when it did not make the list.
    Ref<UIText> placeText;
    LocalizedString placeStrings;  // the table the words come from

    // The words for place `place` (from 1); empty for 0.
    std::string PlaceWords(int place) const;

    void Init() override;
    Process Show(float delay) override;

    std::int32_t DisplayValue() const { return displayValue; }
    // Faded in: its button takes clicks (the count may still run).
    bool IsShown() const;

    void VisitReferences(ReferenceVisitor& visitor) override;

  private:
    Process CountUp();
    void ShowRecord();
    void ShowPlace();
    void SetPopulationScale(float scale) const;
    void ShowValue(std::int32_t value);
    bool SkipWanted() const;
    std::int32_t PopulationScore() const;

    std::int32_t displayValue = 0;
};

}  // namespace pz
