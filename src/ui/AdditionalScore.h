#pragma once

#include <string>

#include "core/Entity.h"
#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"

namespace pz {

class RectTransform;
class Tile;
class UIText;

// The floating points of one scoring step: pops up above its tile, settles
// while drifting upwards, fades, and is gone LIFETIME seconds after Init.
class AdditionalScore : public Entity {
    PZ_ENTITY(AdditionalScore)

  public:
    static constexpr float HEIGHT_OFFSET = 0.4f;  // world units above the tile
    static constexpr int LIFETIME = 4;            // seconds
    static constexpr float MAX_SCALE = 1.5f;
    static constexpr float GENTLE_SCALE = 1.1f;       // with reduced motion
    static constexpr float DRIFT_SPEED = 45.0f;       // canvas units per second
    static constexpr float FADE_DRIFT_SPEED = 55.0f;  // while fading
    static constexpr float POP_SPEED = 2.0f;          // progress per second
    static constexpr float FADE_TIME = 30.0f;         // seconds the fade would take

    // Set on the template.
    Ref<UIText> value;
    Ref<RectTransform> transformRect;

    using Entity::Init;
    // Places the popup above `tile`, writes the points and starts it.
    void Init(const Tile& tile, int score, int mergeIterations);

    // "40", or "150 x 2" for a step of a chain.
    static std::string FormatValue(int value, int bonus);

    void VisitReferences(ReferenceVisitor& visitor) override;

  private:
    void SetValue(int score, int bonus);
    void PlaceAbove(const Tile& tile);
    Process Animate();
    void SetScale(float scale) const;
    void Drift(float speed) const;
};

}  // namespace pz
