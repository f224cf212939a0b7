#include "ui/AdditionalScore.h"

#include "board/Tile.h"
#include "core/AnimationSettings.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIText.h"

namespace pz {

PZ_REFERENCES(AdditionalScore, Entity, value, transformRect)

void AdditionalScore::Init(const Tile& tile, int score, int mergeIterations) {
    SetScale(0.0f);
    PlaceAbove(tile);
    SetValue(score, mergeIterations);
    GetEngine().GetScene().Destroy(GetSceneObject(), LIFETIME);
    StartProcess(Animate());
}

std::string AdditionalScore::FormatValue(int score, int bonus) {
    std::string text = std::to_string(score);
    if (bonus >= 2) {
        text += " x " + std::to_string(bonus);
    }
    return text;
}

void AdditionalScore::SetValue(int score, int bonus) {
    if (UIText* text = value.Get()) {
        text->SetText(FormatValue(score, bonus));
    }
}

// Only here: later camera moves leave the popup where it appeared.
void AdditionalScore::PlaceAbove(const Tile& tile) {
    const Camera* camera = Camera::Main(GetEngine().GetScene());
    RectTransform* own = GetSceneObject().GetComponent<RectTransform>();
    if (camera == nullptr || own == nullptr) {
        return;
    }
    const glm::vec3 above =
        tile.GetTransform().WorldPosition() + glm::vec3(0.0f, 1.0f, 0.0f) * HEIGHT_OFFSET;
    const glm::vec3 screen = camera->WorldToScreenPoint(above);
    own->SetScreenPosition({screen.x, screen.y});
}

void AdditionalScore::SetScale(float scale) const {
    if (RectTransform* rect = transformRect.Get()) {
        rect->GetTransform().SetLocalScale(glm::vec3(scale));
    }
}

void AdditionalScore::Drift(float speed) const {
    if (RectTransform* rect = transformRect.Get()) {
        glm::vec2 position = rect->GetAnchoredPosition();
        position.y += GetEngine().DeltaTime() * speed;
        rect->SetAnchoredPosition(position);
    }
}

Process AdditionalScore::Animate() {
    // Reduced motion keeps the pop small.
    const float peak = AnimationSettings::IsMotionReduced(Context()) ? GENTLE_SCALE : MAX_SCALE;
    float t = 0.0f;
    while (t < 1.0f) {
        SetScale(peak * t);
        Drift(DRIFT_SPEED);
        t += GetEngine().DeltaTime() * POP_SPEED;
        co_await NextFrame{};
    }
    SetScale(peak);
    t = 0.0f;
    co_await NextFrame{};

    while (t < 1.0f) {
        SetScale(peak + (1.0f - peak) * t);
        Drift(DRIFT_SPEED);
        t += GetEngine().DeltaTime() * POP_SPEED;
        co_await NextFrame{};
    }
    SetScale(1.0f);
    t = 0.0f;
    co_await NextFrame{};

    // Only the alpha falls, to 1 - t of what is left each frame; the popup
    // is destroyed long before t could reach 1.
    while (t < 1.0f) {
        if (UIText* text = value.Get()) {
            const float alpha = text->GetColor().a;
            text->SetAlpha(alpha - alpha * t);
        }
        Drift(FADE_DRIFT_SPEED);
        t += GetEngine().DeltaTime() / FADE_TIME;
        co_await NextFrame{};
    }
    if (UIText* text = value.Get()) {
        text->SetAlpha(0.0f);
    }
    co_await NextFrame{};
}

}  // namespace pz
