#pragma once

#include "platform/scene/Ref.h"
#include "ui/UIEntity.h"

namespace pz {

class UIText;

// Reached from the main menu: the version, the licence, the libraries and
// the font the game is made with, and where this run keeps its saves and
// settings. Escape, B or its button go back.
class UIAbout : public UIEntity {
    PZ_ENTITY(UIAbout)

  public:
    // Set on the template; filled from RunInfo when shown.
    Ref<UIText> versionText;
    Ref<UIText> saveFileText;
    Ref<UIText> settingsFileText;

    void Init() override;

    void VisitReferences(ReferenceVisitor& visitor) override;
};

}  // namespace pz
