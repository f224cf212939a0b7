#pragma once

#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"
#include "platform/ui/LocalizedString.h"
#include "ui/UIEntity.h"

namespace pz {

class UIImage;
class UIText;

// The start screen: its buttons start or continue a game, switch the sound
// and quit; its own code shows the personal record (when there is one)
// framed by four lines that grow in after the fade-in, and names the sound
// setting.
class UIMainMenu : public UIEntity {
    PZ_ENTITY(UIMainMenu)

  public:
    static constexpr float LINE_FILL_SPEED = 2.0f;  // progress per second
    static constexpr const char* SOUND_ON_KEY = "mainmenu.soundon";
    static constexpr const char* SOUND_OFF_KEY = "mainmenu.soundoff";

    // Set on the template.
    Ref<UIText> highscoreText;
    Ref<UIImage> lineTopLeft;
    Ref<UIImage> lineTopRight;
    Ref<UIImage> lineBottomLeft;
    Ref<UIImage> lineBottomRight;
    Ref<UIText> soundButtonText;
    LocalizedString soundLocalizedText;
    LocalizedString highscoreLocalizedText;

    void Init() override;
    Process Show(float delay) override;
    Process Hide(float delay) override;

    void VisitReferences(ReferenceVisitor& visitor) override;

  protected:
    const HandlerTable& Handlers() const override;

  private:
    void OnSwitchSound();
    void ShowSoundSetting();
    Process ShowHighscore();
    Process HideHighscore();
    // The record panel at progress `t`: the record between its lines, or
    // nothing at all when there is no record to show.
    void SetHighscorePanel(float t) const;
};

}  // namespace pz
