#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/Entity.h"
#include "platform/scene/Ref.h"

namespace pz {

class GameEvent;
class UIImage;
class UIText;

// Every clickable control of a screen: tints its face and caption under the
// pointer, sinks and darkens its face while pressed, announces the press
// with OnEnterButton and raises its click events on release. What those
// events do is none of its business. While it would not respond (disabled,
// or the game is busy between two screens) it shows neither look.
class UIButton : public Entity {
    PZ_ENTITY(UIButton)

  public:
    static constexpr glm::vec4 selectedColor{0.972f, 0.917f, 0.607f, 1.0f};
    static constexpr glm::vec4 inActiveColor{0.7f, 0.7f, 0.7f, 1.0f};
    static constexpr glm::vec4 pressedColor{0.90f, 0.82f, 0.52f, 1.0f};
    // The edge of a disabled button: no accent colour for what cannot be used.
    static constexpr glm::vec4 disabledEdgeColor{0.74f, 0.72f, 0.70f, 1.0f};
    // How far the pressed face sinks towards its edge, in reference units.
    static constexpr float PRESSED_SINK = 3.0f;

    // Set on the template.
    std::vector<GameEvent*> clickEvents;
    Ref<UIImage> image;
    Ref<UIImage> icon;
    // Optional: the coloured slab under the face.
    Ref<UIImage> edge;
    // Content shared with the mobile and browser builds; the desktop build is
    // neither, so no button is removed here.
    bool isExlcudedOnAndroid = false;
    bool isExlcudedOnWebGL = false;
    Ref<UIText> text;

    // Called once by the owning screen when it is created.
    virtual void SetupButton();
    virtual void SetIsDisabled(bool isDisabled);
    bool IsDisabled() const { return isDisabled; }
    // Whether a click now would do something: enabled, and the game not
    // between two screens.
    bool IsResponsive() const;

    void OnPointerEnter();
    void OnPointerExit();
    void OnPointerDown();
    virtual void OnPointerUp();

    void ChangeText(std::string newText);

    void VisitReferences(ReferenceVisitor& visitor) override;

  protected:
    void Update() override;
    // The edge's colour for the disabled state (grey) or the enabled one.
    void ShowEdge(bool disabled);

    // Gives a part present the colour `rgb`, keeping the part's own alpha.
    template <class Part>
    static void Tint(const Ref<Part>& part, const glm::vec4& rgb) {
        if (Part* present = part.Get()) {
            present->SetColor({rgb.r, rgb.g, rgb.b, present->GetColor().a});
        }
    }

    bool isDisabled = false;

  private:
    // The hover and press looks for the pointer's state, shown only while
    // the button responds.
    void ShowLook();
    void SetSunk(bool sunk);

    bool hovered_ = false;
    bool pressed_ = false;
    bool shownResponsive_ = true;
    bool sunk_ = false;
    glm::vec4 edgeColor_{1.0f};
};

}  // namespace pz
