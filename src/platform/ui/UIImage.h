#pragma once

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"
#include "platform/scene/Component.h"

namespace pz {

// A picture or plain shape filling its object's RectTransform rectangle.
// With a fill method, only `fillAmount` (0..1) of it shows, starting at
// `fillOrigin` (see UiImageDraw). Raycast targets take the pointer, also
// where they are fully transparent (invisible click catchers).
class UIImage : public Component {
    PZ_COMPONENT(UIImage)

  public:
    Sprite sprite;
    glm::vec4 color{1.0f};
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;
    int fillOrigin = 0;
    float cornerRadius = 0.0f;  // reference units, for RoundedRect; 0: a fifth of the shorter side
    bool raycastTarget = true;

    const glm::vec4& GetColor() const { return color; }
    void SetColor(const glm::vec4& value) { color = value; }
    void SetAlpha(float alpha) { color.a = alpha; }
};

}  // namespace pz
