#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace pz {

class UIText;

// Shows the frame rate, the rate of a single frame, refreshed about once
// per second; until the first refresh the text keeps what the scene put there.
class FrameCounter : public Component {
    PZ_COMPONENT(FrameCounter)

  public:
    Ref<UIText> text;             // set in the scene
    float timeout = 1.0f;         // refresh period, set on the first frame
    float currentTimeout = 0.0f;  // time since the last refresh

    void Start() override;
    void Update() override;
    void VisitReferences(ReferenceVisitor& visitor) override;
};

}  // namespace pz
