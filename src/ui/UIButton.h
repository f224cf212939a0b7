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

// Every clickable control of a screen: tints and shrinks its parts while
// pressed, announces the press with OnEnterButton and raises its click
// events on release. What those events do is none of its business.
class UIButton : public Entity {
    PZ_ENTITY(UIButton)

  public:
    static constexpr glm::vec4 selectedColor{0.972f, 0.917f, 0.607f, 1.0f};
    static constexpr glm::vec4 inActiveColor{0.7f, 0.7f, 0.7f, 1.0f};
    static constexpr float PRESSED_SCALE = 0.8f;

    // Set on the template.
    std::vector<GameEvent*> clickEvents;
    Ref<UIImage> image;
    Ref<UIImage> icon;
    // Content shared with the mobile and browser builds; the desktop build is
    // neither, so no button is removed here.
    bool isExlcudedOnAndroid = false;
    bool isExlcudedOnWebGL = false;
    Ref<UIText> text;

    // Called once by the owning screen when it is created.
    virtual void SetupButton();
    virtual void SetIsDisabled(bool isDisabled);
    bool IsDisabled() const { return isDisabled; }

    void OnPointerEnter();
    void OnPointerExit();
    void OnPointerDown();
    virtual void OnPointerUp();

    void ChangeText(std::string newText);

    void VisitReferences(ReferenceVisitor& visitor) override;

  protected:
    // Gives a part present the colour `rgb`, keeping the part's own alpha.
    template <class Part>
    static void Tint(const Ref<Part>& part, const glm::vec4& rgb) {
        if (Part* present = part.Get()) {
            present->SetColor({rgb.r, rgb.g, rgb.b, present->GetColor().a});
        }
    }

    bool isDisabled = false;

  private:
    // The parts the pointer reactions touch, those that are present.
    std::vector<UIImage*> Images() const;
    void SetPartsColor(const glm::vec4& color);
    void SetPartsScale(float scale);
};

}  // namespace pz
