#include "ui/UIHighscoreGame.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "board/Grid.h"
#include "content/Models.h"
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

// A world box seen by the camera, as the twelve edges of its outline.
struct WorldBox {
    glm::vec3 low;
    glm::vec3 high;
};

// A block of the display grows from a top corner of the window: at `scale`
// pixels per unit it covers x < reach.x * scale (counted from its side) and
// y < reach.y * scale. A window point stays clear of it while the scale is
// below either of these two ratios.
struct Corner {
    glm::vec2 reach;
    bool fromRight;
    float windowWidth;

    glm::vec2 Ratios(const glm::vec2& point) const {
        const float across = fromRight ? windowWidth - point.x : point.x;
        return {across / reach.x, point.y / reach.y};
    }
    float ClearUpTo(const glm::vec2& point) const {
        const glm::vec2 ratios = Ratios(point);
        return std::max(ratios.x, ratios.y);
    }
    // Both ratios are linear along a segment, so the smallest of their
    // maximum lies at an end or where the two meet.
    float SegmentClearUpTo(const glm::vec2& a, const glm::vec2& b) const {
        float best = std::min(ClearUpTo(a), ClearUpTo(b));
        const glm::vec2 ra = Ratios(a);
        const glm::vec2 rb = Ratios(b);
        const float gapA = ra.x - ra.y;
        const float gapB = rb.x - rb.y;
        if ((gapA < 0.0f) != (gapB < 0.0f)) {
            best = std::min(best, ClearUpTo(glm::mix(a, b, gapA / (gapA - gapB))));
        }
        return best;
    }
};

float BoxClearUpTo(const Camera& camera, const glm::ivec2& viewport, const WorldBox& box,
                   const Corner& corner) {
    std::array<glm::vec2, 8> corners{};
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 point((i & 1) != 0 ? box.high.x : box.low.x,
                              (i & 2) != 0 ? box.high.y : box.low.y,
                              (i & 4) != 0 ? box.high.z : box.low.z);
        corners[i] = glm::vec2(camera.WorldToScreenPoint(point, viewport.x, viewport.y));
    }
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < 8; ++i) {
        for (const int bit : {1, 2, 4}) {
            if ((i & bit) == 0) {
                best = std::min(best, corner.SegmentClearUpTo(corners[i], corners[i | bit]));
            }
        }
    }
    return best;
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

// The display's corners grow with a larger interface only as far as they
// leave every tile and the buildings waiting on the pier in view.
void UIHighscoreGame::KeepBoardInView() {
    const glm::ivec2 viewport(Context().ViewportWidth(), Context().ViewportHeight());
    if (viewport == measuredViewport) {
        return;  // every frame but the first and those after a resize
    }
    Canvas* canvas = GetSceneObject().GetComponent<Canvas>();
    const Camera* camera = Camera::Main(GetEngine().GetScene());
    if (canvas == nullptr || camera == nullptr) {
        return;
    }
    measuredViewport = viewport;
    const glm::vec2 board(sharedGameData != nullptr ? sharedGameData->gridSizeX : 5,
                          sharedGameData != nullptr ? sharedGameData->gridSizeZ : 5);
    const WorldBox boxes[] = {
        {{-0.5f, 0.0f, -0.5f}, {board.x - 0.5f, 0.0f, board.y - 0.5f}},
        {{Grid::QUEUE_X - 0.5f, models::kQueuePlatformTop, 0.5f},
         {Grid::QUEUE_X + 0.5f, Grid::QUEUE_Y + models::BuildingFootprint(0).y,
          Grid::QUEUE_LENGTH + 0.5f}},
    };
    const float width = static_cast<float>(viewport.x);
    std::vector<Corner> corners;
    if (topLeftReach.x > 0.0f && topLeftReach.y > 0.0f) {
        corners.push_back({topLeftReach, false, width});
    }
    if (topRightReach.x > 0.0f && topRightReach.y > 0.0f) {
        corners.push_back({topRightReach, true, width});
    }
    float largest = std::numeric_limits<float>::max();
    for (const WorldBox& box : boxes) {
        for (const Corner& corner : corners) {
            largest = std::min(largest, BoxClearUpTo(*camera, viewport, box, corner));
        }
    }
    // Nothing to keep clear leaves the canvas unbounded; a board under a
    // corner already leaves it at the design's own fit.
    canvas->largestScale =
        largest == std::numeric_limits<float>::max() ? 0.0f : std::max(largest, 1e-3f);
}

void UIHighscoreGame::Update() {
    KeepBoardInView();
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
