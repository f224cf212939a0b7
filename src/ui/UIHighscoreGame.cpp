#include "ui/UIHighscoreGame.h"

#include <algorithm>
#include <string>

#include "board/Grid.h"
#include "core/GameState.h"
#include "core/SharedGameData.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace pz {

namespace {

void PlayWithSoundOn(const Ref<AudioSource>& sound) {
    if (AudioSource* source = sound.Get(); source != nullptr && GameState::IsSoundEnabled()) {
        source->Play();
    }
}

}  // namespace

PZ_REFERENCES(UIHighscoreGame, UIEntity, scoreDisplayText, jokerCardsDisplayText,
              jokerCardsLabelText, jokerPointsDisplayProgress, jokerPointsDisplayText, queueLabel,
              animator, jokerSound, jokerCardSound)

const HandlerTable& UIHighscoreGame::Handlers() const {
    static const HandlerTable table = HandlerTable::Of<UIHighscoreGame>({
        {"OnGetNewJoker", &UIHighscoreGame::OnGetNewJoker},
    });
    return table;
}

std::int32_t UIHighscoreGame::CountStep(std::int32_t displayed, std::int32_t target,
                                        float deltaTime) {
    if (displayed >= target) {
        return displayed;
    }
    const auto grown =
        static_cast<std::int32_t>(static_cast<float>((target - displayed) * 2) * deltaTime);
    return std::min(displayed + std::max(grown, MIN_COUNT_STEP), target);
}

void UIHighscoreGame::Init() {
    UIEntity::Init();
    // A continued game shows its values at once instead of counting up.
    if (sharedGameData != nullptr) {
        scoreDisplayValue = sharedGameData->populationScore;
        jokerPointsDisplayValue = sharedGameData->currentJokerPoints;
    }
    isGetJokerProcess = false;
    UpdatePopulation();
    ShowJokerPoints();
    PlaceQueueLabel();
}

// The limit rises with every card; the number shows by how much.
void UIHighscoreGame::ShowJokerPoints() const {
    UIText* text = jokerPointsDisplayText.Get();
    if (text == nullptr || sharedGameData == nullptr) {
        return;
    }
    text->SetText(jokerCardsLocalizedText.FormatNumber(jokerPointsDisplayValue) + " / " +
                  jokerCardsLocalizedText.FormatNumber(sharedGameData->jokerPointLimit));
}

void UIHighscoreGame::UpdatePopulation() {
    if (sharedGameData != nullptr) {
        scoreDisplayValue =
            CountStep(scoreDisplayValue, sharedGameData->populationScore, GetEngine().DeltaTime());
    }
    if (UIText* text = scoreDisplayText.Get()) {
        text->SetText(jokerCardsLocalizedText.FormatNumber(scoreDisplayValue));
    }
}

// Below the pier's middle on its side away from the board, where nothing
// of the game is: a fixed step on the screen from the pier's middle.
void UIHighscoreGame::PlaceQueueLabel() const {
    RectTransform* label = queueLabel.Get();
    const Camera* camera = Camera::Main(GetEngine().GetScene());
    const Canvas* canvas = GetSceneObject().GetComponent<Canvas>();
    if (label == nullptr || camera == nullptr) {
        return;
    }
    const glm::vec3 pier = camera->WorldToScreenPoint(
        {Grid::QUEUE_X, Grid::QUEUE_Y, 0.5f * (1.0f + Grid::QUEUE_LENGTH)});
    const float scale = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
    label->SetScreenPosition(glm::vec2(pier) + QUEUE_LABEL_OFFSET * scale);
}

void UIHighscoreGame::Update() {
    PlaceQueueLabel();
    if (sharedGameData == nullptr) {
        return;
    }
    UpdatePopulation();
    if (UIText* text = jokerCardsDisplayText.Get()) {
        text->SetText(jokerCardsLocalizedText.FormatNumber(sharedGameData->currentJokerCards));
    }
    if (UIText* label = jokerCardsLabelText.Get();
        label != nullptr && !jokerCardsLocalizedText.IsEmpty()) {
        label->SetText(jokerCardsLocalizedText.GetCounted(sharedGameData->currentJokerCards));
    }
    ShowJokerPoints();
    if (isGetJokerProcess) {
        return;
    }
    jokerPointsDisplayValue = CountStep(jokerPointsDisplayValue, sharedGameData->currentJokerPoints,
                                        GetEngine().DeltaTime());
    SetGaugeFill(static_cast<float>(jokerPointsDisplayValue) /
                 static_cast<float>(sharedGameData->jokerPointLimit));
}

void UIHighscoreGame::SetGaugeFill(float fill) const {
    if (UIImage* gauge = jokerPointsDisplayProgress.Get()) {
        gauge->fillAmount = fill;
    }
}

float UIHighscoreGame::GaugeFill() const {
    const UIImage* gauge = jokerPointsDisplayProgress.Get();
    return gauge != nullptr ? gauge->fillAmount : 1.0f;
}

// One chain can grant several cards: the one sequence shows them all, and a
// second would hand the board back while the first still holds it.
void UIHighscoreGame::OnGetNewJoker() {
    if (isGetJokerProcess) {
        return;
    }
    jokerProcess = StartProcess(OnNewJokerProcess());
}

Process UIHighscoreGame::Hide(float delay) {
    // Only game over hides the display while the sequence holds the board;
    // the game-over screen must not find the board handed back under it.
    jokerProcess.Stop();
    isGetJokerProcess = false;
    return UIEntity::Hide(delay);
}

Process UIHighscoreGame::OnNewJokerProcess() {
    isGetJokerProcess = true;
    // The sequence holds the board only when it has the board to give back:
    // a card the starting buildings earn comes while the game still loads,
    // one from a chain may come while the tutorial is open.
    const bool holdsBoard =
        sharedGameData != nullptr && sharedGameData->gameAction == GameAction::HighscoreGame;
    if (holdsBoard) {
        sharedGameData->gameAction = GameAction::Busy;
    }
    if (Animator* joker = animator.Get()) {
        joker->SetTrigger(GET_JOKER_TRIGGER);
    }
    while (GaugeFill() < 1.0f) {
        SetGaugeFill(GaugeFill() + GetEngine().DeltaTime() * JOKER_FILL_SPEED);
        co_await NextFrame{};
    }
    SetGaugeFill(1.0f);
    jokerPointsDisplayValue = 0;
    co_await WaitSeconds{JOKER_HOLD_SECONDS};
    SetGaugeFill(0.0f);
    if (holdsBoard) {
        sharedGameData->gameAction = GameAction::HighscoreGame;
    }
    isGetJokerProcess = false;
}

void UIHighscoreGame::PlayJokerSound() {
    PlayWithSoundOn(jokerSound);
}

void UIHighscoreGame::PlayJokerCardSound() {
    PlayWithSoundOn(jokerCardSound);
}

}  // namespace pz
