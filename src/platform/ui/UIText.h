#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"
#include "platform/scene/Component.h"

namespace pz {

// UTF-8 text laid out in its object's RectTransform rectangle, lines centred
// vertically; '\n' breaks lines. Text too wide or too tall for the
// rectangle is fitted into it when drawn: shrunk a little, else broken
// between words and shrunk further, but never below minPixelSize. Labels let
// the pointer through by default, so a button's caption never hides the button.
class UIText : public Component {
    PZ_COMPONENT(UIText)

  public:
    std::string text;
    // The text size rule: an em of at least this many window pixels, so
    // that text stays readable in the smallest window.
    static constexpr float kMinPixelSize = 12.0f;

    float fontSize = 24.0f;              // reference units
    float minPixelSize = kMinPixelSize;  // em, window pixels
    glm::vec4 color{1.0f};
    TextAlign align = TextAlign::Center;
    bool bold = false;
    bool raycastTarget = false;

    const glm::vec4& GetColor() const { return color; }
    void SetColor(const glm::vec4& value) { color = value; }
    void SetAlpha(float alpha) { color.a = alpha; }
    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }
};

}  // namespace pz
