#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/Entity.h"
#include "platform/base/Rect.h"
#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"

namespace pz {

class RectTransform;
class Tile;
class UIText;

// The floating points of one scoring step: pops up beside the building of
// its tile, settles while drifting upwards, fades, and is gone LIFETIME
// seconds after Init. The steps of one turn alternate left and right of the
// building and stack upwards, so none covers another or the building.
class Localization;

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
    // How far a popup rises in its life, in canvas units (the drift above).
    static constexpr float RISE = DRIFT_SPEED * 1.0f + FADE_DRIFT_SPEED * (LIFETIME - 1.0f);
    static constexpr float GAP = 6.0f;  // window pixels between neighbours

    // Set on the template.
    Ref<UIText> value;
    Ref<RectTransform> transformRect;

    using Entity::Init;
    // Places the popup beside the building on `tile`, clear of the popups
    // in `shown`, writes the points and starts it.
    void Init(const Tile& tile, int score, int mergeIterations, const std::vector<Rect>& shown);

    // "40", or "150 × 2" for a step of a chain, numbers grouped and the
    // factor written as `table` has it (plain digits without a table).
    static std::string FormatValue(int value, int bonus, const Localization* table = nullptr);

    // Where the centre of a popup of `size` goes (window pixels) for the
    // building in `building`: beside it, the first step (0) on its left, the
    // next on its right and so on; above every popup in `shown` that it would
    // touch; inside the window of size `screen` with room above for the
    // `rise` still to come. Beside the building where the window is too
    // narrow for a side, above it.
    static glm::vec2 Place(const Rect& building, int step, const std::vector<Rect>& shown,
                           glm::vec2 size, glm::vec2 screen, float rise);

    // The window rectangle the popup takes now at its largest; empty before Init.
    Rect Footprint() const;
    // The tile it belongs to, by name.
    const std::string& TileName() const { return tileName_; }

    void VisitReferences(ReferenceVisitor& visitor) override;

  private:
    void SetValue(int score, int bonus);
    void PlaceBeside(const Tile& tile, int step, const std::vector<Rect>& shown);
    Process Animate();
    void SetScale(float scale) const;
    void Drift(float speed) const;
    float CanvasScale() const;

    glm::vec2 size_{0.0f};
    std::string tileName_;
};

}  // namespace pz
