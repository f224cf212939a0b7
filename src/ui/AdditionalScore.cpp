/*
 * Shows the points of a scoring step as a popup that finds a free spot near its tile, then pops,
 * settles and fades while rising. Init writes the text first, because PlaceBeside estimates the
 * popup's size from it, projects the tile to window pixels and lets Place choose the spot from
 * rectangles alone. Animate then runs one step per frame until the timed destruction set in Init
 * ends it. Footprint gives the popup's current rectangle in the same window pixels that the list
 * of shown popups uses.
 */
#include "ui/AdditionalScore.h"

#include <algorithm>
#include <array>
#include <optional>

#include "board/Tile.h"
#include "core/AnimationSettings.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Localization.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIText.h"

namespace pz {

PZ_REFERENCES(AdditionalScore, Entity, value, transformRect)

namespace {

// What the building on a tile takes on screen: the tile's width, from its
// middle up to about a tall building's roof, in world units.
constexpr float kTileHalfWidth = 0.5f;
constexpr float kBuildingHeight = 1.1f;
// A glyph of the popup's bold digits, as a share of the font size.
constexpr float kGlyphWidth = 0.62f;

// Strict comparisons: rectangles that merely share an edge do not overlap.
bool Overlap(const Rect& a, const Rect& b) {
    return a.Min().x < b.Max().x && b.Min().x < a.Max().x && a.Min().y < b.Max().y &&
           b.Min().y < a.Max().y;
}

Rect Around(glm::vec2 centre, glm::vec2 size) {
    return Rect{centre - 0.5f * size, size};
}

// Up (towards smaller y) past every shown popup the candidate touches.
float RaisedClear(glm::vec2 centre, glm::vec2 size, const std::vector<Rect>& shown) {
    // Clearing one popup can push the candidate into another already checked, so the passes repeat
    // until nothing moves it. Each move goes upwards, which is why the loop ends.
    for (bool moved = true; moved;) {
        moved = false;
        for (const Rect& other : shown) {
            if (Overlap(Around(centre, size), other)) {
                centre.y = other.Min().y - AdditionalScore::GAP - 0.5f * size.y;
                moved = true;
            }
        }
    }
    return centre.y;
}

}  // namespace

void AdditionalScore::Init(const Tile& tile, int score, int mergeIterations,
                           const std::vector<Rect>& shown) {
    // Animate grows the popup from zero, so it must not show at the template's scale before that.
    SetScale(0.0f);
    SetValue(score, mergeIterations);
    tileName_ = tile.GetSceneObject().Name();
    // Each step of a turn joins the popups still over its tile.
    PlaceBeside(tile, static_cast<int>(shown.size()), shown);
    // The timer, not the end of Animate, removes the popup. Popping and settling take about half a
    // second each, which leaves some three of the four seconds for the fade; RISE counts on this
    // split: 45 + 55 * 3 = 210 canvas units.
    GetEngine().GetScene().Destroy(GetSceneObject(), LIFETIME);
    StartProcess(Animate());
}

std::string AdditionalScore::FormatValue(int score, int bonus, const Localization* table) {
    const std::string number = table ? table->FormatNumber(score) : std::to_string(score);
    // A factor of 0 or 1 multiplies nothing and is left out.
    if (bonus < 2) {
        return number;
    }
    const std::string factor = std::to_string(bonus);
    return table ? table->GetFormatted("popup.chain", {number, factor})
                 : number + " \u00d7 " + factor;
}

void AdditionalScore::SetValue(int score, int bonus) {
    if (UIText* text = value.Get()) {
        text->SetText(FormatValue(
            score, bonus, GetEngine().GetAssets().Load<Localization>(Localization::kAssetPath)));
    }
}

glm::vec2 AdditionalScore::Place(const Rect& building, int step, const std::vector<Rect>& shown,
                                 glm::vec2 size, glm::vec2 screen, float rise) {
    const float half = 0.5f * size.x;
    const float highest = 0.5f * size.y + rise;  // the centre's least y for the whole rise
    const float lowest = screen.y - 0.5f * size.y;
    const float level = building.Min().y + 0.5f * size.y;
    // Beside the building, the step's own side first, then the other one,
    // then a column further out on each; above the building last.
    const float sign = step % 2 == 0 ? -1.0f : 1.0f;
    const float nearLeft = building.Min().x - GAP - half;
    const float nearRight = building.Max().x + GAP + half;
    const float nearOwn = sign < 0.0f ? nearLeft : nearRight;
    const float nearOther = sign < 0.0f ? nearRight : nearLeft;
    const float out = size.x + GAP;
    // For a building from x 500 to 600 and a popup 90 wide, an even step tries the centres 449,
    // 651, 353 and 747, then the place above. The inner max there keeps the clamp's bounds in
    // order when the window is narrower than the popup.
    const std::array<glm::vec2, 5> candidates{{
        {nearOwn, level},
        {nearOther, level},
        {nearOwn + sign * out, level},
        {nearOther - sign * out, level},
        {std::clamp(building.Center().x, half, std::max(half, screen.x - half)),
         building.Min().y - GAP - 0.5f * size.y},
    }};
    std::optional<glm::vec2> fallback;
    for (glm::vec2 centre : candidates) {
        if (centre.x - half < 0.0f || centre.x + half > screen.x) {
            continue;
        }
        centre.y = std::min(RaisedClear(centre, size, shown), lowest);
        // Accepted only with room for the whole rise: a popup 60 high that will rise 210 needs its
        // centre at y 240 or lower down the window.
        if (centre.y >= highest) {
            return centre;
        }
        // The first candidate that fits sideways is kept, so the order of preference also holds
        // when none has room to rise.
        if (!fallback) {
            fallback = centre;
        }
    }
    // Nowhere clear: inside the window wins over keeping clear.
    glm::vec2 centre = fallback.value_or(candidates.back());
    // In a window too short for the rise the lower bound drops to `lowest`, since clamp needs
    // ordered bounds. With a height of 200, a popup 60 high and a rise of 210, both bounds become
    // 170.
    centre.y = std::clamp(centre.y, std::min(highest, lowest), lowest);
    return centre;
}

Rect AdditionalScore::Footprint() const {
    const RectTransform* rect = transformRect.Get();
    // The size stays zero until PlaceBeside has measured the text, so it also tells whether the
    // popup was placed.
    if (rect == nullptr || size_ == glm::vec2(0.0f)) {
        return {};
    }
    const RectTransform* own = GetSceneObject().GetComponent<RectTransform>();
    const glm::vec2 start = own != nullptr ? own->GetScreenPosition() : glm::vec2(0.0f);
    const glm::vec2 drift = rect->GetAnchoredPosition();
    const float scale = CanvasScale();
    // The drift is in canvas units with y upwards, window pixels have y downwards: hence the
    // flipped sign and the scale.
    return Around(start + glm::vec2(drift.x, -drift.y) * scale, size_);
}

float AdditionalScore::CanvasScale() const {
    const SceneObject* parent = GetSceneObject().Parent();
    const Canvas* canvas = parent != nullptr ? parent->GetComponent<Canvas>() : nullptr;
    return canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
}

// Only here: later camera moves leave the popup where it appeared.
void AdditionalScore::PlaceBeside(const Tile& tile, int step, const std::vector<Rect>& shown) {
    const Camera* camera = Camera::Main(GetEngine().GetScene());
    RectTransform* own = GetSceneObject().GetComponent<RectTransform>();
    const UIText* text = value.Get();
    // Leaves the position and size_ untouched, so Footprint stays empty.
    if (camera == nullptr || own == nullptr || text == nullptr) {
        return;
    }
    const glm::vec3 base = tile.GetTransform().WorldPosition();
    glm::vec2 low{1e9f};
    glm::vec2 high{-1e9f};
    // The four ground corners and one roof point over the middle; the box around their projections
    // stands for the building.
    for (const glm::vec3 corner : {glm::vec3(-kTileHalfWidth, 0.0f, -kTileHalfWidth),
                                   glm::vec3(kTileHalfWidth, 0.0f, kTileHalfWidth),
                                   glm::vec3(-kTileHalfWidth, 0.0f, kTileHalfWidth),
                                   glm::vec3(kTileHalfWidth, 0.0f, -kTileHalfWidth),
                                   glm::vec3(0.0f, kBuildingHeight, 0.0f)}) {
        const glm::vec3 point = camera->WorldToScreenPoint(base + corner);
        low = glm::min(low, glm::vec2(point));
        high = glm::max(high, glm::vec2(point));
    }
    const float scale = CanvasScale();
    const float glyphs = static_cast<float>(text->GetText().size());
    // Measured at the peak scale so that the pop stays within the space reserved. "40" at font
    // size 40 and canvas scale 1 takes 74.4 by 60 pixels.
    size_ = glm::vec2(kGlyphWidth * text->fontSize * glyphs, text->fontSize) * MAX_SCALE * scale;
    const glm::vec2 screen{static_cast<float>(Context().ViewportWidth()),
                           static_cast<float>(Context().ViewportHeight())};
    own->SetScreenPosition(Place(Rect{low, high - low}, step, shown, size_, screen, RISE * scale));
}

void AdditionalScore::SetScale(float scale) const {
    if (RectTransform* rect = transformRect.Get()) {
        rect->GetTransform().SetLocalScale(glm::vec3(scale));
    }
}

void AdditionalScore::Drift(float speed) const {
    if (RectTransform* rect = transformRect.Get()) {
        glm::vec2 position = rect->GetAnchoredPosition();
        // Scaled by the frame time, so the rise does not depend on the frame rate.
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
    // The loop leaves before drawing t = 1, so the exact peak is set here.
    SetScale(peak);
    t = 0.0f;
    co_await NextFrame{};

    while (t < 1.0f) {
        // Runs from the peak back to 1: with a peak of 1.5, halfway gives 1.25.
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
            // The losses compound: at 60 frames a second about 37 % of the alpha is left after one
            // second and almost none after three.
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
