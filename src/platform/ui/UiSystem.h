#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFocus.h"

namespace pz {

class SceneContext;
class PointerEventTrigger;
class SceneObject;
class UIImage;
class UIText;

// The screen-space interface of the running scene: pointer events for its
// elements and the list of items the renderer draws. The engine owns one and
// dispatches it as its first frame service, so the pointer events of a frame
// come before every Update and PointerOverUi() is current in them.
//
// Draw order: canvases by ascending sortOrder (scene order among equals),
// each depth first in child order; on one object its images come before its
// texts. Topmost means drawn last. The topmost raycast target under the
// pointer (an enabled UIImage or UIText with raycastTarget, not under a group
// that blocks no raycasts) takes the pointer; its nearest PointerEventTrigger
// up the tree gets the events unless a group above it is not interactable.
// Inactive objects and disabled components neither draw nor take the pointer;
// transparency stops drawing, not raycasts.
//
// Keyboard focus (see UiFocus) goes to the elements a click could reach: an
// enabled trigger on an element with alpha > 0 in an interactable group
// chain whose centre is not covered by anything else. The dispatch follows
// the focus keys after the pointer events; the focused element's draws, its
// subtree included, are followed by a rounded gold ring around it.
class UiSystem {
  public:
    UiSystem() = default;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // Once per frame, from the engine's Input: enter/exit, down, up, click.
    void DispatchPointerEvents(SceneContext& context);
    std::vector<UiDraw> BuildDrawList(SceneContext& context) const;

    // The topmost raycast target under the pointer at this frame's dispatch,
    // or null when the pointer is over the world (or the element is gone).
    SceneObject* PointerOverUi() const { return over_.Get(); }
    // The same test at any window point, against the interface as it is now.
    SceneObject* Raycast(SceneContext& context, const glm::vec2& windowPoint) const;

    // Off while the game gives the arrow keys to something else; Tab still works.
    void SetArrowNavigation(bool on) { focus_.SetArrowNavigation(on); }
    bool HasFocus() const { return focus_.HasFocus(); }
    void ClearFocus() { focus_.Clear(); }
    // Focuses the element of `object`'s own pointer trigger; nothing when it
    // has none.
    void Focus(SceneObject& object);
    // The object of the focused element's trigger, or null.
    SceneObject* FocusedObject() const;

    // One factor on every canvas's scale, clamped to [kMinInterfaceScale,
    // kMaxInterfaceScale]; 1 draws the design fitted to the window.
    void SetInterfaceScale(float scale);
    float InterfaceScale() const { return interfaceScale_; }
    static constexpr float kMinInterfaceScale = 0.5f;
    static constexpr float kMaxInterfaceScale = 2.0f;

    // The ring's look, in reference units of the element's canvas.
    static constexpr float kFocusPadding = 6.0f;
    static constexpr float kFocusLine = 3.0f;
    static constexpr glm::vec4 kFocusColor{1.0f, 0.85f, 0.42f, 1.0f};

  private:
    // One interface object as this frame sees it, in draw order.
    struct Element {
        SceneObject* object = nullptr;
        RectTransform::Placement placement;
        Canvas::Space space;
        float alpha = 1.0f;  // product of the group alphas down to here
        bool interactable = true;
        bool blocksRaycasts = true;
        bool raycastTarget = false;  // an enabled graphic that takes the pointer
        // The object's first enabled image and text, found once per frame;
        // the rare object with more draws them by a second look.
        const UIImage* image = nullptr;
        const UIText* text = nullptr;
        bool moreGraphics = false;
    };
    struct GroupState {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };

    static void CollectElements(SceneContext& context, std::vector<Element>& out);
    static void CollectTree(SceneObject& object, bool isCanvasRoot,
                            const RectTransform::Placement& parent, const Canvas::Space& space,
                            GroupState group, std::vector<Element>& out);
    static GroupState Combine(GroupState group, const SceneObject& object);
    static const Element* Hit(const std::vector<Element>& elements, const glm::vec2& point);
    static void AddDraws(const Element& element, std::vector<UiDraw>& out);
    static void AddImage(const Element& element, const UIImage& image, std::vector<UiDraw>& out);
    static void AddText(const Element& element, const UIText& text, std::vector<UiDraw>& out);

    void Press(PointerEventTrigger* target);
    void Release();

    void DispatchFocus(SceneContext& context);
    static std::vector<UiFocus::Target> FocusTargets(const std::vector<Element>& elements);
    static UiDraw FocusRing(const Element& element);

    Ref<SceneObject> over_;
    Ref<PointerEventTrigger> hovered_;
    Ref<PointerEventTrigger> pressed_;
    std::vector<Element> scratch_;
    UiFocus focus_;
    float interfaceScale_ = 1.0f;
};

}  // namespace pz
