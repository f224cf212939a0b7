#pragma once

#include "core/Entity.h"

namespace pz {

// Turns the primary pointer button and Escape into events every frame;
// whoever listens decides whether they matter now. The window losing the
// keyboard to another one counts as Escape, unless the player's settings
// say otherwise.
class InputListener : public Entity {
    PZ_ENTITY(InputListener)

  public:
    // settings.ini: "false" keeps a game running when the window loses
    // focus; anything else, or nothing, pauses it. Read at every focus loss,
    // so a change in the settings counts at once.
    static constexpr const char* kPauseOnFocusLossKey = "window.pause-on-focus-loss";

  protected:
    void Update() override;

  private:
    bool PausesOnFocusLoss() const;
};

}  // namespace pz
