#pragma once

#include <vector>

#include "core/Entity.h"
#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"

namespace pz {

class CanvasGroup;
class UIButton;

// Base of every screen: a subtree of interface elements under one canvas
// group that fades in when shown and fades out and disappears when hidden.
// A screen is made fresh for every showing and never reused.
class UIEntity : public Entity {
    PZ_ENTITY(UIEntity)

  public:
    static constexpr float FADE_SPEED = 2.0f;  // fade progress per second

    // Set on the template.
    std::vector<Ref<UIButton>> buttons;

    // Invisible and not interactable; sets up the buttons.
    void Init() override;
    // Fades in after `delay` seconds, then takes the pointer.
    virtual Process Show(float delay);
    // Fades out after `delay` seconds, then destroys the screen. The buttons
    // keep reacting until then.
    virtual Process Hide(float delay);

    CanvasGroup* GetCanvasGroup() const;
    // Ends a fade's starting delay now (the player would rather not wait);
    // the fade itself still plays.
    void SkipDelay() { skipDelay_ = true; }

    void VisitReferences(ReferenceVisitor& visitor) override;

  protected:
    Ref<CanvasGroup> canvasGroup;

  private:
    void SetAlpha(float alpha) const;
    // From one alpha to the other after `delay` seconds; ends early when
    // the screen goes.
    Process Fade(float delay, float from, float to);

    bool skipDelay_ = false;
};

}  // namespace pz
