#pragma once

#include "platform/scene/Ref.h"
#include "ui/UIEntity.h"

namespace pz {

class SceneObject;

// The key help: F1 or ? (Back on a controller) shows it over the menu or the
// game, Escape, B, F1 or its button close it. It lists the keys of the
// keyboard and mouse or the buttons of a controller, whichever was used last.
class UIHelp : public UIEntity {
    PZ_ENTITY(UIHelp)

  public:
    // Set on the template: one list per device, only one of them shown.
    Ref<SceneObject> keyboardRows;
    Ref<SceneObject> gamepadRows;

    void Init() override;

    void VisitReferences(ReferenceVisitor& visitor) override;
};

}  // namespace pz
