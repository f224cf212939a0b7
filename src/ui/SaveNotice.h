#pragma once

#include <string>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace pz {

class UIImage;
class UIText;

// A small line at the bottom of the window while the game cannot be saved
// ("Your game could not be saved: the disk is full"), gone with the first
// save that succeeds. It only reads the store's state; the store keeps the
// changes and retries on its own.
class SaveNotice : public Component {
    PZ_COMPONENT(SaveNotice)

  public:
    Ref<UIImage> background;  // set in the scene
    Ref<UIText> text;         // set in the scene

    // The string table key of what is shown now; empty while saves work.
    const std::string& ShownKey() const { return shownKey_; }

    void Update() override;
    void VisitReferences(ReferenceVisitor& visitor) override;

  private:
    void Show(std::string_view key);

    std::string shownKey_;
};

}  // namespace pz
