#pragma once

#include <cstdint>

#include "platform/render/RenderTypes.h"
#include "ui/UIButton.h"

namespace pz {

// A choice of the joker menu: makes `blockType` the next building for
// `numberJokerCards` joker cards, and is usable only while that many are held.
class UIButtonJokerBuilding : public UIButton {
    PZ_ENTITY(UIButtonJokerBuilding)

  public:
    // Set on the template; image, icon, text and jokerIcon are all required.
    std::int32_t numberJokerCards = 1;
    std::int32_t blockType = 0;
    Sprite enabledIcon;
    Sprite diabledIcon;
    Ref<UIImage> jokerIcon;

    void SetupButton() override;
    void SetIsDisabled(bool isDisabled) override;
    void OnPointerUp() override;

    void VisitReferences(ReferenceVisitor& visitor) override;

  private:
    int HeldJokerCards() const;
};

}  // namespace pz
