#include "ui/UINewGameQuestion.h"

#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiSystem.h"
#include "ui/UIButton.h"

namespace pz {

PZ_REFERENCES(UINewGameQuestion, UIEntity, cancelButton)

Process UINewGameQuestion::Show(float delay) {
    const Ref<UINewGameQuestion> self(this);
    co_await UIEntity::Show(delay);
    if (!self) {
        co_return;
    }
    // Only now can the button take the focus: before, it took no clicks.
    if (UIButton* cancel = cancelButton.Get()) {
        GetEngine().GetUi().Focus(cancel->GetSceneObject());
    }
}

}  // namespace pz
