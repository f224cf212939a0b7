#pragma once

#include <string>
#include <vector>

#include "platform/scene/Ref.h"
#include "platform/ui/LocalizedString.h"
#include "ui/UIButton.h"

namespace pz {

class GameOptions;
class RectTransform;
class UIImage;
class UIText;

// One row of the Options screen: the option's name and its value, and for a
// number a track that fills up to it. Left and Right (or a controller's
// d-pad) step the value while the row has the focus; a click or Enter on a
// choice takes the next one; on a number the pointer sets the value where it
// presses and drags along the track. Every change goes to the player's
// options at once, which save and apply it.
class UIOptionControl : public UIButton {
    PZ_ENTITY(UIOptionControl)

  public:
    // Set on the template.
    std::string optionKey;
    Ref<UIText> valueText;
    Ref<UIImage> fill;             // numbers only
    Ref<RectTransform> track;      // numbers only: where the pointer sets the value
    LocalizedString valueStrings;  // the table the value names come from
    // Raised after every change of the value (the language row has the
    // screen built again in the new language).
    std::vector<GameEvent*> changeEvents;

    void SetupButton() override;
    void OnPointerUp() override;
    void Update() override;

    // -1 or +1: the previous or next value.
    void Adjust(int step);
    // Shows the option's current value.
    void Refresh();
    // The value as shown, e.g. "80 %" or "Fast".
    std::string ValueLabel() const;

    void VisitReferences(ReferenceVisitor& visitor) override;

  private:
    GameOptions* Options() const;
    bool IsNumber() const;
    void Changed();
    // The number at window point x along the track.
    void SetFromPointer(float windowX);

    bool dragging_ = false;
};

}  // namespace pz
