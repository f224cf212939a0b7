#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"
#include "platform/ui/LocalizedString.h"
#include "ui/UIEntity.h"

namespace pz {

class Animator;
class RectTransform;
class AudioSource;
class UIImage;
class UIText;

// The in-game display: population, joker cards and the joker gauge. The
// numbers run towards the shared game data instead of jumping; a granted
// joker card plays the joker sequence, which holds the board meanwhile.
class UIHighscoreGame : public UIEntity {
    PZ_ENTITY(UIHighscoreGame)

  public:
    static constexpr const char* GET_JOKER_TRIGGER = "GetJoker";
    static constexpr float JOKER_FILL_SPEED = 0.6f;  // gauge per second while granting
    static constexpr float JOKER_HOLD_SECONDS = 0.7f;
    static constexpr std::int32_t MIN_COUNT_STEP = 2;
    // From the pier's middle to the queue's label, in canvas units, y down.
    static constexpr glm::vec2 QUEUE_LABEL_OFFSET{-150.0f, 66.0f};

    // Set on the template.
    Ref<UIText> scoreDisplayText;
    Ref<UIText> jokerCardsDisplayText;
    // The label above the joker count: "Joker" or "Jokers" as the count says.
    Ref<UIText> jokerCardsLabelText;
    LocalizedString jokerCardsLocalizedText;
    Ref<UIImage> jokerPointsDisplayProgress;
    // Optional: the gauge's points against its limit, "120 / 250".
    Ref<UIText> jokerPointsDisplayText;
    // Optional: the words beside the pier that say what its buildings are,
    // kept over the pier as the camera moves.
    Ref<RectTransform> queueLabel;
    Ref<Animator> animator;
    Ref<AudioSource> jokerSound;
    Ref<AudioSource> jokerCardSound;
    // How far the panels and buttons reach into the window from its top left
    // and top right corners, in reference units, shadows and a margin
    // included. A larger interface grows them only while they leave the
    // board and the pier in view.
    glm::vec2 topLeftReach{0.0f};
    glm::vec2 topRightReach{0.0f};

    void Init() override;
    void Update() override;
    // A screen on its way out hands nothing back: its joker sequence ends.
    Process Hide(float delay) override;

    // For the joker animation to call at its moments; silent with sound off.
    void PlayJokerSound();
    void PlayJokerCardSound();

    // The displayed value one frame further towards `target`.
    static std::int32_t CountStep(std::int32_t displayed, std::int32_t target, float deltaTime);

    std::int32_t ScoreDisplayValue() const { return scoreDisplayValue; }
    std::int32_t JokerPointsDisplayValue() const { return jokerPointsDisplayValue; }
    bool IsGetJokerProcess() const { return isGetJokerProcess; }

    void VisitReferences(ReferenceVisitor& visitor) override;

  protected:
    const HandlerTable& Handlers() const override;

  private:
    void OnGetNewJoker();
    Process OnNewJokerProcess();
    ProcessRef jokerProcess;
    void UpdatePopulation();
    void SetGaugeFill(float fill) const;
    void ShowJokerPoints() const;
    void PlaceQueueLabel() const;
    void KeepBoardInView();
    float GaugeFill() const;

    std::int32_t scoreDisplayValue = 0;
    std::int32_t jokerPointsDisplayValue = 0;
    bool isGetJokerProcess = false;
    // The window size the canvas's bound was measured for; the camera
    // frames the board by the window's shape alone.
    glm::ivec2 measuredViewport{0};
};

}  // namespace pz
