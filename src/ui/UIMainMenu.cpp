/*
 * Shows a record panel after the base screen's fade-in, takes it away alongside the fade-out, and
 * keeps the sound button's caption in step with the setting. Init blanks the panel; Show waits for
 * the base fade before it runs ShowHighscore, while Hide starts HideHighscore and does not wait
 * for it. Both feed a progress value to SetHighscorePanel, which does nothing while the record
 * text is empty.
 */
#include "ui/UIMainMenu.h"

#include <string>

#include "core/GameState.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace pz {

namespace {

void SetLine(const Ref<UIImage>& line, float t) {
    if (UIImage* image = line.Get()) {
        image->SetAlpha(t);
        image->fillAmount = t;
    }
}

}  // namespace

PZ_REFERENCES(UIMainMenu, UIEntity, highscoreText, lineTopLeft, lineTopRight, lineBottomLeft,
              lineBottomRight, soundButtonText)

const HandlerTable& UIMainMenu::Handlers() const {
    static const HandlerTable table = HandlerTable::Of<UIMainMenu>({
        {"OnSwitchSound", &UIMainMenu::OnSwitchSound},
    });
    return table;
}

void UIMainMenu::Init() {
    UIEntity::Init();
    ShowSoundSetting();
    if (UIText* text = highscoreText.Get()) {
        text->SetText("");
        text->SetAlpha(0.0f);
    }
    for (const Ref<UIImage>* line :
         {&lineTopLeft, &lineTopRight, &lineBottomLeft, &lineBottomRight}) {
        SetLine(*line, 0.0f);
    }
}

void UIMainMenu::ShowSoundSetting() {
    soundLocalizedText.SetKey(GameState::IsSoundEnabled() ? SOUND_ON_KEY : SOUND_OFF_KEY);
    if (UIText* caption = soundButtonText.Get()) {
        caption->SetText(soundLocalizedText.GetLocalizedString());
    }
}

void UIMainMenu::OnSwitchSound() {
    GameState::SetIsSoundEnabled(GameState::IsSoundEnabled() ? 0 : 1);
    ShowSoundSetting();
}

Process UIMainMenu::Show(float delay) {
    // Taken before the wait, because the menu may be gone when the base fade ends; members are
    // touched only after this reference is checked.
    const Ref<UIMainMenu> self(this);
    co_await UIEntity::Show(delay);
    if (!self) {
        co_return;
    }
    // Owned by the menu: it ends with the menu, and this waiter then resumes.
    co_await StartProcess(ShowHighscore());
}

Process UIMainMenu::Hide(float delay) {
    StartProcess(HideHighscore());
    co_await UIEntity::Hide(delay);
}

Process UIMainMenu::ShowHighscore() {
    const int record = GameState::LoadHighscoreValue();
    if (UIText* text = highscoreText.Get()) {
        // A record of 0 or less leaves the text empty, and that is what keeps the lines hidden
        // too.
        text->SetText(record <= 0 ? std::string()
                                  : highscoreLocalizedText.GetFormatted(
                                        {highscoreLocalizedText.FormatNumber(record)}));
    }
    float t = 0.0f;
    while (t < 1.0f) {
        SetHighscorePanel(t);
        // At 2 per second the panel takes about half a second, whatever the frame rate.
        t += GetEngine().DeltaTime() * LINE_FILL_SPEED;
        co_await NextFrame{};
    }
    // The loop ends once t reaches or passes 1, so the full state is set here exactly.
    SetHighscorePanel(1.0f);
}

Process UIMainMenu::HideHighscore() {
    float t = 0.0f;
    while (t < 1.0f) {
        SetHighscorePanel(1.0f - t);
        t += GetEngine().DeltaTime() * LINE_FILL_SPEED;
        co_await NextFrame{};
    }
}

void UIMainMenu::SetHighscorePanel(float t) const {
    UIText* text = highscoreText.Get();
    if (text == nullptr || text->GetText().empty()) {
        return;
    }
    SetLine(lineTopLeft, t);
    SetLine(lineTopRight, t);
    text->SetAlpha(t);
    SetLine(lineBottomLeft, t);
    SetLine(lineBottomRight, t);
}

}  // namespace pz
