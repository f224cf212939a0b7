/*
 * Shows the final score, the record and the place of a finished game. Init fills in the record and
 * place at once but leaves the score at zero; Show waits for the base fade, then counts the score
 * up and pulses it. A key or pointer press during the count jumps to the final number. The shared
 * game data may be absent, in which case the score counts as 0.
 */
#include "ui/UIGameOver.h"

#include <algorithm>
#include <string>

#include "core/AnimationSettings.h"
#include "core/GameState.h"
#include "core/SharedGameData.h"
#include "platform/base/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UIText.h"

namespace pz {

PZ_REFERENCES(UIGameOver, UIEntity, population, recordText, placeText)

std::int32_t UIGameOver::PopulationScore() const {
    return sharedGameData != nullptr ? sharedGameData->populationScore : 0;
}

void UIGameOver::Init() {
    UIEntity::Init();
    displayValue = 0;
    if (UIText* text = population.Get()) {
        text->SetText("0");
    }
    ShowRecord();
    ShowPlace();
}

// Place 1 has a phrase of its own. Others take two lookups: 3 fetches "ordinal.3" and puts the
// result into the "gameover.place" pattern. Zero or less gives an empty line.
std::string UIGameOver::PlaceWords(int place) const {
    if (place <= 0) {
        return "";
    }
    // A copy, because SetKey changes the string and this method is const.
    LocalizedString words = placeStrings;
    if (place == 1) {
        words.SetKey("gameover.place.first");
        return words.GetLocalizedString();
    }
    words.SetKey("ordinal." + std::to_string(place));
    const std::string ordinal = words.GetLocalizedString();
    words.SetKey("gameover.place");
    return Localization::Format(words.GetLocalizedString(), {ordinal});
}

// The game's line is written with the save that ended it, before the
// screen is made.
void UIGameOver::ShowPlace() {
    if (UIText* text = placeText.Get()) {
        text->SetText(PlaceWords(GameState::LoadLastGamePlace()));
    }
}

// The record is already updated with this game's score when the screen is
// made; whether the game beat it was decided before that update.
void UIGameOver::ShowRecord() {
    UIText* text = recordText.Get();
    if (text == nullptr) {
        return;
    }
    const int record = GameState::LoadHighscoreValue();
    // The new record flag goes first, as the stored record alone cannot tell a fresh one from an
    // old one.
    if (sharedGameData != nullptr && sharedGameData->isNewRecord) {
        text->SetText(newRecordLocalizedText.GetLocalizedString());
    } else if (record > 0) {
        text->SetText(recordLocalizedText.GetFormatted({recordLocalizedText.FormatNumber(record)}));
    } else {
        text->SetText("");
    }
}

Process UIGameOver::Show(float delay) {
    // The screen may be destroyed during the fade, so the handle is checked before any member is
    // used again.
    const Ref<UIGameOver> self(this);
    co_await UIEntity::Show(delay);
    if (!self) {
        co_return;
    }
    // Owned by the screen, so that it ends with it.
    co_await StartProcess(CountUp());
}

void UIGameOver::SetPopulationScale(float scale) const {
    if (UIText* text = population.Get()) {
        text->GetTransform().SetLocalScale(glm::vec3(scale));
    }
}

// UIEntity::Init clears this flag and UIEntity::Show sets it after the fade, so the answer is
// false while the screen fades in.
bool UIGameOver::IsShown() const {
    const CanvasGroup* group = GetCanvasGroup();
    return group != nullptr && group->interactable;
}

void UIGameOver::ShowValue(std::int32_t value) {
    displayValue = value;
    if (UIText* text = population.Get()) {
        // The record's string serves here only to format the number, so both figures are written
        // alike.
        text->SetText(recordLocalizedText.FormatNumber(displayValue));
    }
}

bool UIGameOver::SkipWanted() const {
    const Input& input = GetEngine().GetInput();
    return input.PointerWentDown() || input.AnyKeyWentDown();
}

Process UIGameOver::CountUp() {
    // The score is read anew each frame; a score of 0 skips the count and goes straight to the
    // pulse.
    while (displayValue < PopulationScore()) {
        if (SkipWanted()) {
            ShowValue(PopulationScore());
            co_return;  // the final number, without the pulse that celebrates the count
        }
        const float gap = static_cast<float>(PopulationScore() - displayValue);
        const auto step =
            static_cast<std::int32_t>(gap * SCORE_INCREASE_SPEED * GetEngine().DeltaTime());
        // The step shrinks with the gap, so the count slows near its end. A product of 0.4
        // truncates to 0, and without the minimum of 1 the loop would never finish.
        ShowValue(displayValue + std::max(1, step));
        co_await NextFrame{};
    }
    // Reduced motion keeps the pulse small.
    const float peak =
        AnimationSettings::IsMotionReduced(Context()) ? GENTLE_SCALE_SCORE : MAX_SCALE_SCORE;
    float t = 0.0f;
    while (t < 1.0f) {
        // Linear from 1 to the peak: with a peak of 1.2, t = 0.5 gives 1.1. The next loop runs the
        // same line back.
        SetPopulationScale(1.0f + (peak - 1.0f) * t);
        t += GetEngine().DeltaTime() * SCALE_SCORE_UP_SPEED;
        co_await NextFrame{};
    }
    t = 0.0f;
    while (t < 1.0f) {
        SetPopulationScale(peak + (1.0f - peak) * t);
        t += GetEngine().DeltaTime() * SCALE_SCORE_DOWN_SPEED;
        co_await NextFrame{};
    }
}

}  // namespace pz
