#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace pz {

class UIText;

// A dark copy of a text drawn just under it, so that bright words stay
// readable over grass and sky alike. It follows the text's words and alpha
// every frame; its own object gives the offset, its own colour the shade.
class TextShadow : public Component {
    PZ_COMPONENT(TextShadow)

  public:
    // Set on the template.
    Ref<UIText> source;
    float opacity = 0.75f;

    void Update() override;
    void VisitReferences(ReferenceVisitor& visitor) override;
};

}  // namespace pz
