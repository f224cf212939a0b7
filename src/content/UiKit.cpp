/*
 * Turns short calls from template code into scene objects with their UI components. The small
 * helpers create, place and fill one object; Label, Panel and the buttons are put together from
 * them. Most return what they made, so that the caller can adjust it or hang children under it.
 * Shadows and edges are created before the parts that lie over them, an order to keep. The only
 * state is the engine pointer, used to reach the string table and the game events.
 */
#include "content/UiKit.h"

#include "content/GameEvents.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Localization.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "ui/UIButton.h"
#include "ui/UIButtonContinue.h"
#include "ui/UIButtonJokerBuilding.h"
#include "ui/UIButtonQuit.h"
#include "ui/UIOptionControl.h"

namespace pz {

namespace {

// There is no default case, so a compiler can warn when a new style is not handled. Quiet leaves
// the switch and shares the final return.
glm::vec4 EdgeColor(ButtonStyle style) {
    switch (style) {
        case ButtonStyle::Primary:
            return UiKit::Palette::kAccent;
        case ButtonStyle::Secondary:
            return UiKit::Palette::kEdgeSecondary;
        case ButtonStyle::Quiet:
            break;
    }
    return UiKit::Palette::kEdgeQuiet;
}

// Gives `object` the rectangle that puts it at `place` in its parent.
void AddPlacedRect(SceneObject& object, const Place& place) {
    RectTransform& rect = object.AddComponent<RectTransform>();
    // With both anchors on one point the element does not stretch with its parent, and sizeDelta
    // is its plain size. For example, anchor (1, 1) with offset (-20, -10) puts its top right
    // corner 20 units left of and 10 below the parent's.
    rect.anchorMin = rect.anchorMax = rect.pivot = place.anchor;
    rect.anchoredPosition = place.offset;
    rect.sizeDelta = place.size;
}

}  // namespace

// Only the pointer is kept, so the engine must outlive the kit.
UiKit::UiKit(Engine& engine) : engine_(&engine) {}

// Looked up when a template is built, not when it is registered: the table
// may be added to the assets later.
const Localization* UiKit::Table() const {
    return engine_->GetAssets().Load<Localization>(Localization::kAssetPath);
}

// Without a table the key itself is returned, so a caption still shows something.
std::string UiKit::Tr(std::string_view key) const {
    const Localization* table = Table();
    return table != nullptr ? table->Get(key) : std::string(key);
}

// Call this before adding a centred Panel directly under the root: Panel looks for the Canvas on
// its parent and otherwise cannot record the space it needs.
void UiKit::ScreenRoot(SceneObject& root, int sortOrder) const {
    Canvas& canvas = root.AddComponent<Canvas>();
    // Places and font sizes in the templates are measured on this 1280 by 720 area.
    canvas.referenceResolution = {1280.0f, 720.0f};
    canvas.sortOrder = sortOrder;
    root.AddComponent<CanvasGroup>();
}

SceneObject& UiKit::Element(SceneObject& parent, std::string name, const Place& place) const {
    SceneObject& object = parent.GetScene().CreateObject(std::move(name), &parent);
    AddPlacedRect(object, place);
    return object;
}

SceneObject& UiKit::Fill(SceneObject& parent, std::string name) const {
    SceneObject& object = parent.GetScene().CreateObject(std::move(name), &parent);
    object.AddComponent<RectTransform>().Stretch();
    return object;
}

Sprite UiKit::Shape(SpriteShape shape) {
    Sprite sprite;
    sprite.shape = shape;
    return sprite;
}

// The returned image can still be changed; Panel, Dim and BuildButton use that to switch
// raycastTarget back on.
UIImage& UiKit::Image(SceneObject& object, SpriteShape shape, const glm::vec4& color,
                      float cornerRadius) const {
    UIImage& image = object.AddComponent<UIImage>();
    image.sprite = Shape(shape);
    image.color = color;
    image.cornerRadius = cornerRadius;
    image.raycastTarget = false;  // decoration; what takes the pointer says so
    return image;
}

UIText& UiKit::Text(SceneObject& object, std::string text, float fontSize, const glm::vec4& color,
                    bool bold) const {
    UIText& label = object.AddComponent<UIText>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.color = color;
    label.bold = bold;
    return label;
}

UIText& UiKit::Label(SceneObject& parent, std::string name, const Place& place, std::string text,
                     float fontSize, const glm::vec4& color, bool bold) const {
    return Text(Element(parent, std::move(name), place), std::move(text), fontSize, color, bold);
}

UIText& UiKit::ShadowedLabel(SceneObject& parent, std::string name, const Place& place,
                             std::string text, float fontSize, bool bold) const {
    Place shadow = place;
    // The drop grows with the letters: at font size 40 the shadow lies 2 units lower, as y points
    // up.
    shadow.offset += glm::vec2(0.0f, -0.05f * fontSize);
    // The shadow gets copies of name and text, because the next line moves both away. It is a
    // separate label, so changing the returned one later leaves the shadow's text as it was.
    Label(parent, name + "Shadow", shadow, text, fontSize, Palette::kTitleShadow, bold);
    return Label(parent, std::move(name), place, std::move(text), fontSize, Palette::kWhite, bold);
}

// The shadow is a sibling of the panel and not its child, so moving or hiding the returned object
// does not affect it.
SceneObject& UiKit::Panel(SceneObject& parent, std::string name, const Place& place) const {
    Place shadow = place;
    shadow.offset += kShadowOffset;
    // Adds 6 units in all, which is 3 on each side of a centred panel; the corner radius grows by
    // the same 3 to keep the outlines parallel.
    shadow.size += glm::vec2(6.0f);
    Image(Element(parent, name + "Shadow", shadow), SpriteShape::RoundedRect, Palette::kShadow,
          kPanelRadius + 3.0f);
    SceneObject& panel = Element(parent, std::move(name), place);
    // A larger interface grows a centred panel only as far as the window
    // still shows all of it, with its shadow and a margin.
    if (Canvas* canvas = parent.GetComponent<Canvas>();
        canvas != nullptr && place.anchor == glm::vec2(0.5f)) {
        // The offset counts twice because the view is centred: moving the panel by 20 needs 20
        // more on that side, and the view grows on both. A panel of 600 by 400 at offset (0, -20)
        // needs 640 by 480, including the margin of 40 in total per axis.
        const glm::vec2 needs = place.size + 2.0f * glm::abs(place.offset) + glm::vec2(kViewMargin);
        // Takes the larger value for each axis, so several panels on one canvas all count, in
        // whatever order they are added.
        canvas->keepInView = glm::max(canvas->keepInView, needs);
    }
    // The panel takes the pointer, so that a press on its empty parts never
    // reaches what lies behind.
    Image(panel, SpriteShape::RoundedRect, Palette::kPanel, kPanelRadius).raycastTarget = true;
    return panel;
}

void UiKit::Dim(SceneObject& parent) const {
    // As a pointer target the veil also stops presses from reaching what it covers.
    Image(Fill(parent, "Dim"), SpriteShape::Rectangle, Palette::kDim).raycastTarget = true;
}

// Does the work that is the same for every button type through the base class, so the template
// below stays small. The button's object must not have a rectangle yet, as it gets one here.
void UiKit::BuildButton(UIButton& button, const Place& place, std::string caption,
                        std::initializer_list<std::string_view> clickEvents, ButtonStyle style,
                        float fontSize) const {
    SceneObject& root = button.GetSceneObject();
    AddPlacedRect(root, place);

    // The edge is as large as the face but kEdgeDepth lower, so a strip 5 units high shows beneath
    // it.
    Place under{{0.5f, 0.5f}, {0.0f, -kEdgeDepth}, place.size};
    button.edge = &Image(Element(root, "Edge", under), SpriteShape::RoundedRect, EdgeColor(style),
                         kButtonRadius);
    SceneObject& face = Element(root, "Face", {{0.5f, 0.5f}, {0.0f, 0.0f}, place.size});
    UIImage& image = Image(face, SpriteShape::RoundedRect, Palette::kWhite, kButtonRadius);
    // Only the face takes the pointer; the edge keeps the setting from Image, which is off.
    image.raycastTarget = true;
    button.image = &image;
    // An empty caption creates no text object and leaves the face free for the caller's own
    // content, reached through FaceOf.
    if (!caption.empty()) {
        Text(Fill(face, "Caption"), std::move(caption), fontSize, Palette::kInk, true);
    }
    for (std::string_view event : clickEvents) {
        // Appends in the order given. WiringCheck later reports entries that are null or no game
        // event.
        button.clickEvents.push_back(GameEvents::Wire(engine_->GetAssets(), event));
    }
}

// The body is in the source file, so other files can use only the types instantiated below. T has
// to derive from UIButton, since BuildButton takes it as one.
template <class T>
T& UiKit::Button(SceneObject& parent, std::string name, const Place& place, std::string caption,
                 std::initializer_list<std::string_view> clickEvents, ButtonStyle style,
                 float fontSize) const {
    SceneObject& root = parent.GetScene().CreateObject(std::move(name), &parent);
    T& button = root.AddComponent<T>();
    BuildButton(button, place, std::move(caption), clickEvents, style, fontSize);
    return button;
}

// A new button type needs its own instantiation here, or its callers fail to link.
template UIButton& UiKit::Button<UIButton>(SceneObject&, std::string, const Place&, std::string,
                                           std::initializer_list<std::string_view>, ButtonStyle,
                                           float) const;
template UIButtonContinue& UiKit::Button<UIButtonContinue>(SceneObject&, std::string, const Place&,
                                                           std::string,
                                                           std::initializer_list<std::string_view>,
                                                           ButtonStyle, float) const;
template UIButtonQuit& UiKit::Button<UIButtonQuit>(SceneObject&, std::string, const Place&,
                                                   std::string,
                                                   std::initializer_list<std::string_view>,
                                                   ButtonStyle, float) const;
template UIButtonJokerBuilding& UiKit::Button<UIButtonJokerBuilding>(
    SceneObject&, std::string, const Place&, std::string, std::initializer_list<std::string_view>,
    ButtonStyle, float) const;

template UIOptionControl& UiKit::Button<UIOptionControl>(SceneObject&, std::string, const Place&,
                                                         std::string,
                                                         std::initializer_list<std::string_view>,
                                                         ButtonStyle, float) const;

SceneObject& UiKit::FaceOf(UIButton& button) {
    // The name must match the one BuildButton gives the face. Without such a child the button's
    // own object is returned, so callers always have a parent to use.
    SceneObject* face = button.GetSceneObject().FindInTree("Face");
    return face != nullptr ? *face : button.GetSceneObject();
}

}  // namespace pz
