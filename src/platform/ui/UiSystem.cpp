/*
 * Flattens the active canvases of a scene into one list of elements in draw order, and answers
 * everything else from that list. A pointer hit is the last matching element, the draw list is the
 * same walk forwards, and keyboard targets are the elements whose own centre hits back to them.
 * Each dispatch handles hover first, then press and release, then focus, because a click depends
 * on the hover just computed. Callbacks may change the scene, so element pointers are dropped
 * before any callback runs and the list is collected anew for the focus step. Hover, press and
 * focus live on between frames as Refs, not raw pointers.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/base/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneContext.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PointerEventTrigger.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace pz {

namespace {

// Appends canvases parent before child. The walk goes on below a canvas it has found, so nested
// ones get their own entry; an inactive object hides its whole subtree.
void FindCanvases(SceneObject& object, std::vector<Canvas*>& out) {
    if (!object.ActiveSelf()) {
        return;
    }
    for (const auto& component : object.Components()) {
        auto* canvas = dynamic_cast<Canvas*>(component.get());
        if (canvas != nullptr && canvas->IsEnabled()) {
            out.push_back(canvas);
            break;  // one canvas per object
        }
    }
    for (const auto& child : object.Children()) {
        FindCanvases(*child, out);
    }
}

// What one object brings to the interface, found in one pass over its components.
struct Parts {
    const RectTransform* rect = nullptr;
    // Set by a disabled canvas as well as an enabled one.
    bool canvas = false;
    bool raycastTarget = false;
    const UIImage* image = nullptr;
    const UIText* text = nullptr;
    // True from the second enabled image or the second enabled text on; one image plus one text
    // leaves it false.
    bool moreGraphics = false;
};

// Keeps the first enabled graphic of its kind and folds raycastTarget over all enabled ones, so a
// second image can make the object a target even when the first is none.
template <class Graphic>
void AddGraphic(const Graphic& graphic, const Graphic*& first, Parts& parts) {
    if (graphic.IsEnabled()) {
        // Has to look at `first` before the next line fills it, or a single graphic would already
        // count as more than one.
        parts.moreGraphics = parts.moreGraphics || first != nullptr;
        first = first != nullptr ? first : &graphic;
        parts.raycastTarget = parts.raycastTarget || graphic.raycastTarget;
    }
}

// The first enabled trigger on the object itself; disabled ones are passed over, and null means
// there is none.
PointerEventTrigger* OwnTrigger(const SceneObject& object) {
    for (PointerEventTrigger* trigger : object.GetComponents<PointerEventTrigger>()) {
        if (trigger->IsEnabled()) {
            return trigger;
        }
    }
    return nullptr;
}

// An object counts as within itself. A null ancestor matches nothing, since the loop ends before
// comparing null.
bool IsWithin(const SceneObject* object, const SceneObject* ancestor) {
    for (const SceneObject* o = object; o != nullptr; o = o->Parent()) {
        if (o == ancestor) {
            return true;
        }
    }
    return false;
}

// Starts at the object itself and climbs, so a click on a label without a trigger reaches the
// button that holds it. An object whose triggers are all disabled does not stop the climb.
PointerEventTrigger* NearestTrigger(SceneObject* object) {
    for (SceneObject* o = object; o != nullptr; o = o->Parent()) {
        if (PointerEventTrigger* trigger = OwnTrigger(*o)) {
            return trigger;
        }
    }
    return nullptr;
}

UiImageDraw ImageItem(const UIImage& image, const RectTransform::Placement& placement,
                      const Canvas::Space& space, float alpha) {
    const Rect rect = placement.ScreenRect(space);
    const glm::vec2 scale = placement.Scale();
    UiImageDraw item;
    item.topLeft = rect.position;
    item.size = rect.size;
    item.rotation = placement.Rotation();
    item.sprite = image.sprite;
    item.color = image.color;
    item.color.a *= alpha;
    item.fill = image.fillMethod;
    item.fillAmount = std::clamp(image.fillAmount, 0.0f, 1.0f);
    item.fillOrigin = image.fillOrigin;
    // A radius has one value while the scale has two axes; the smaller keeps the corner from
    // outgrowing the shorter stretch. Radius 10 at canvas scale 2 and hierarchy scale (1.5, 1)
    // gives 20.
    item.cornerRadius = image.cornerRadius * space.scale * std::min(scale.x, scale.y);
    return item;
}

// The renderer cannot turn text; the hierarchy's scale goes into its own
// scale factor, which sizes the rectangle and the glyphs alike.
UiTextDraw TextItem(const UIText& text, const RectTransform::Placement& placement,
                    const Canvas::Space& space, float alpha) {
    const Rect scaled = placement.ScreenRect(space);
    const glm::vec2 size = placement.rect.size * space.scale;
    UiTextDraw item;
    item.utf8 = text.text;
    // The box leaves out the hierarchy's scale, which travels in item.scale, and is centred where
    // the scaled rectangle is. A 100 x 20 rectangle at canvas scale 2 is 200 x 40; centred on
    // (300, 200) it starts at (200, 180).
    item.topLeft = scaled.Center() - size * 0.5f;
    item.size = size;
    item.pixelHeight = text.fontSize * space.scale;
    item.minEmPixels = text.minPixelSize;
    item.color = text.color;
    item.color.a *= alpha;
    item.align = text.align;
    item.bold = text.bold;
    item.scale = placement.Scale().y;
    return item;
}

}  // namespace

UiSystem::GroupState UiSystem::Combine(GroupState group, const SceneObject& object) {
    for (const CanvasGroup* g : object.GetComponents<CanvasGroup>()) {
        if (g->IsEnabled()) {
            group.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            group.interactable = group.interactable && g->interactable;
            group.blocksRaycasts = group.blocksRaycasts && g->blocksRaycasts;
        }
    }
    return group;
}

void UiSystem::CollectElements(SceneContext& context, std::vector<Element>& out) {
    out.clear();
    std::vector<Canvas*> canvases;
    for (const auto& root : context.Get<Scene>().Roots()) {
        FindCanvases(*root, canvases);
    }
    // The stable sort keeps canvases of equal sortOrder in the scene order in which FindCanvases
    // met them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    const glm::vec2 viewport{static_cast<float>(context.ViewportWidth()),
                             static_cast<float>(context.ViewportHeight())};
    for (Canvas* canvas : canvases) {
        SceneObject& object = canvas->GetSceneObject();
        // Groups above a nested canvas still count for it.
        GroupState group;
        // Begins at the parent because CollectTree folds in the canvas object's own groups;
        // starting at the object would apply them twice. Climbing from the bottom up is fine, as
        // products and logical ands do not depend on order.
        for (const SceneObject* up = object.Parent(); up != nullptr; up = up->Parent()) {
            group = Combine(group, *up);
        }
        const UiSystem* ui = context.Find<UiSystem>();
        const Canvas::Space space =
            canvas->SpaceFor(viewport, ui != nullptr ? ui->InterfaceScale() : 1.0f);
        CollectTree(object, true, RectTransform::CanvasPlacement(space), space, group, out);
    }
}

// Adds the object before its children, which gives the depth-first draw order that Hit and
// BuildDrawList rely on. `group` is passed by value, so what one child's groups change never
// reaches its siblings.
void UiSystem::CollectTree(SceneObject& object, bool isCanvasRoot,
                           const RectTransform::Placement& parent, const Canvas::Space& space,
                           GroupState group, std::vector<Element>& out) {
    Parts parts;
    for (const auto& owned : object.Components()) {
        const Component* c = owned.get();
        if (const auto* g = dynamic_cast<const CanvasGroup*>(c)) {
            if (g->IsEnabled()) {
                group.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
                group.interactable = group.interactable && g->interactable;
                group.blocksRaycasts = group.blocksRaycasts && g->blocksRaycasts;
            }
        } else if (const auto* image = dynamic_cast<const UIImage*>(c)) {
            AddGraphic(*image, parts.image, parts);
        } else if (const auto* text = dynamic_cast<const UIText*>(c)) {
            AddGraphic(*text, parts.text, parts);
        } else if (const auto* rect = dynamic_cast<const RectTransform*>(c)) {
            // The first RectTransform wins; further ones are ignored.
            parts.rect = parts.rect != nullptr ? parts.rect : rect;
        } else if (dynamic_cast<const Canvas*>(c) != nullptr) {
            parts.canvas = true;
        }
    }
    if (parts.canvas && !isCanvasRoot) {
        return;  // a nested canvas is drawn on its own, at its own sort order
    }
    // A canvas root fills the placement computed from its canvas, whatever its own RectTransform
    // says. An object without a RectTransform takes over its parent's placement, so its children
    // are still laid out against that.
    const RectTransform::Placement placement =
        (parts.rect != nullptr && !isCanvasRoot) ? parts.rect->PlaceIn(parent) : parent;
    // Objects without graphics are listed too: they may carry a trigger that FocusTargets has to
    // find.
    out.push_back(Element{&object, placement, space, group.alpha, group.interactable,
                          group.blocksRaycasts, parts.raycastTarget, parts.image, parts.text,
                          parts.moreGraphics});
    for (const auto& child : object.Children()) {
        if (child->ActiveSelf()) {
            CollectTree(*child, false, placement, space, group, out);
        }
    }
}

// Walks backwards, since the element drawn last is on top. Neither alpha nor interactable is
// looked at: a transparent or non-interactable target still covers what lies below it. The result
// points into `elements` and is good only while that vector is unchanged.
const UiSystem::Element* UiSystem::Hit(const std::vector<Element>& elements,
                                       const glm::vec2& point) {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (it->blocksRaycasts && it->raycastTarget &&
            it->placement.ContainsWindowPoint(it->space, point)) {
            return &*it;
        }
    }
    return nullptr;
}

// Uses a list of its own, not scratch_, so the method can be const and leaves a running dispatch
// alone.
SceneObject* UiSystem::Raycast(SceneContext& context, const glm::vec2& windowPoint) const {
    std::vector<Element> elements;
    CollectElements(context, elements);
    const Element* hit = Hit(elements, windowPoint);
    return hit != nullptr ? hit->object : nullptr;
}

void UiSystem::DispatchPointerEvents(SceneContext& context) {
    CollectElements(context, scratch_);
    const Input& input = context.Get<Input>();
    const Element* hit = Hit(scratch_, input.PointerPosition());
    // Kept even when the element is not interactable: the pointer is still over the interface,
    // only no trigger gets events.
    over_ = hit != nullptr ? hit->object : nullptr;
    PointerEventTrigger* target =
        (hit != nullptr && hit->interactable) ? NearestTrigger(hit->object) : nullptr;
    scratch_.clear();  // callbacks may reshape the scene

    // hovered_ already holds the new target when the exit callback runs, so the old one is kept in
    // `left`. Exit comes before enter, and an unchanged target gets neither.
    if (hovered_.Get() != target) {
        const Ref<PointerEventTrigger> left = hovered_;
        hovered_ = target;
        CallPointerEvent(left, &PointerEventTrigger::onPointerExit);
        CallPointerEvent(hovered_, &PointerEventTrigger::onPointerEnter);
    }
    const bool down = input.PointerWentDown();
    const bool up = input.PointerWentUp();
    // With both edges in one frame, the button's state at the end tells their order. Still held
    // means up came first, so the old press ends before the new one starts. Not held means a quick
    // click, handled below as press, then release.
    if (down && up && input.PointerHeld()) {
        // Released and pressed again within the frame.
        Release();
        Press(hovered_.Get());
    } else {
        if (down) {
            Press(hovered_.Get());
        }
        if (up) {
            Release();
        }
    }
    DispatchFocus(context);
}

void UiSystem::DispatchFocus(SceneContext& context) {
    const Input& input = context.Get<Input>();
    // Runs every frame, ahead of the early return, because it also finishes a key press begun last
    // frame.
    focus_.BeginFrame(input);
    if (!focus_.WantsTargets(input)) {
        return;
    }
    // Collected again: the pointer callbacks above may have reshaped the scene.
    CollectElements(context, scratch_);
    std::vector<UiFocus::Target> targets = FocusTargets(scratch_);
    scratch_.clear();
    focus_.Update(input, std::move(targets));
}

// Lists the triggers the keys may reach, in draw order; UiFocus accepts any order. The hit test
// runs against the full list, so elements that are no targets themselves can still cover one.
std::vector<UiFocus::Target> UiSystem::FocusTargets(const std::vector<Element>& elements) {
    std::vector<UiFocus::Target> targets;
    for (const Element& element : elements) {
        // Written as a negated comparison so that a NaN alpha is turned away as well.
        if (!(element.alpha > 0.0f) || !element.interactable) {
            continue;
        }
        PointerEventTrigger* trigger = OwnTrigger(*element.object);
        if (trigger == nullptr) {
            continue;
        }
        // Focusable only where a click would land: covered or see-through
        // to the pointer, it is out of reach for the keyboard too.
        const Rect rect = element.placement.ScreenRect(element.space);
        const Element* hit = Hit(elements, rect.Center());
        // The hit need not be the element itself. A label on top of a button is hit first, but its
        // nearest trigger is the button's, so the button stays focusable; a panel over it leads
        // elsewhere and rules it out.
        if (hit == nullptr || !hit->interactable || NearestTrigger(hit->object) != trigger) {
            continue;
        }
        targets.push_back(UiFocus::Target{trigger, rect.Center(), rect.size});
    }
    return targets;
}

// 3 becomes 2, 0.1 becomes 0.5, and NaN becomes 1.
void UiSystem::SetInterfaceScale(float scale) {
    // A NaN compares false everywhere and would pass a plain clamp.
    interfaceScale_ =
        scale == scale ? std::clamp(scale, kMinInterfaceScale, kMaxInterfaceScale) : 1.0f;
}

void UiSystem::Focus(SceneObject& object) {
    if (PointerEventTrigger* trigger = OwnTrigger(object)) {
        focus_.Focus(*trigger);
    }
}

SceneObject* UiSystem::FocusedObject() const {
    const PointerEventTrigger* trigger = focus_.Focused();
    return trigger != nullptr ? &trigger->GetSceneObject() : nullptr;
}

// Builds the ring as an ordinary image item, grown by the padding on every side. A 200 x 60
// element at canvas scale 1 gets a 212 x 72 ring.
UiDraw UiSystem::FocusRing(const Element& element) {
    const Canvas::Space& space = element.space;
    const Rect rect = element.placement.ScreenRect(space);
    const glm::vec2 scale = element.placement.Scale();
    const float padding = kFocusPadding * space.scale;
    UiDraw draw;
    draw.kind = UiDraw::Kind::Image;
    UiImageDraw& ring = draw.image;
    ring.topLeft = rect.position - glm::vec2(padding);
    ring.size = rect.size + glm::vec2(2.0f * padding);
    ring.rotation = element.placement.Rotation();
    ring.color = kFocusColor;
    ring.color.a *= element.alpha;
    ring.sprite.shape = SpriteShape::RoundedFrame;
    // At least 1, so that an element without size does not cause a division by zero below.
    const float shorter = std::max(std::min(ring.size.x, ring.size.y), 1.0f);
    // The line width is a share of the ring's shorter side: 3 over 72 is about 0.042. Half the
    // side is the upper limit.
    ring.sprite.lineWidth = std::min(kFocusLine * space.scale / shorter, 0.5f);
    // Around a rounded button the ring keeps the button's curve.
    float inner = 0.1f * std::min(rect.size.x, rect.size.y);
    if (const UIImage* image = element.image;
        image != nullptr && image->sprite.shape == SpriteShape::RoundedRect) {
        // A set radius is scaled as in ImageItem, so the two curves match; without one a fifth of
        // the shorter side is taken. For a 200 x 60 element that is 12, and 18 with the padding
        // added.
        inner = image->cornerRadius > 0.0f
                    ? image->cornerRadius * space.scale * std::min(scale.x, scale.y)
                    : 0.2f * std::min(rect.size.x, rect.size.y);
    }
    ring.cornerRadius = inner + padding;
    return draw;
}

// A null target, from a press beside every trigger, also replaces pressed_, so the release that
// follows finds no earlier element to click.
void UiSystem::Press(PointerEventTrigger* target) {
    pressed_ = target;
    CallPointerEvent(pressed_, &PointerEventTrigger::onPointerDown);
}

void UiSystem::Release() {
    // Copied and cleared before the callbacks run, so during them no press is pending any more.
    const Ref<PointerEventTrigger> released = pressed_;
    pressed_.Reset();
    CallPointerEvent(released, &PointerEventTrigger::onPointerUp);
    // A click needs press and release on the same trigger. Pressed on A and released over B, A
    // gets its pointer-up but neither gets a click. The null check also covers a trigger that its
    // own pointer-up callback removed.
    if (released.Get() != nullptr && released == hovered_) {
        CallPointerEvent(released, &PointerEventTrigger::onPointerClick);
    }
}

void UiSystem::AddImage(const Element& element, const UIImage& image, std::vector<UiDraw>& out) {
    // The enabled check matters for the second look in AddDraws, which passes every image of the
    // object.
    if (image.IsEnabled() && image.color.a * element.alpha > 0.0f) {
        UiDraw& draw = out.emplace_back();
        draw.kind = UiDraw::Kind::Image;
        draw.image = ImageItem(image, element.placement, element.space, element.alpha);
    }
}

void UiSystem::AddText(const Element& element, const UIText& text, std::vector<UiDraw>& out) {
    if (text.IsEnabled() && !text.text.empty() && text.color.a * element.alpha > 0.0f) {
        UiDraw& draw = out.emplace_back();
        draw.kind = UiDraw::Kind::Text;
        draw.text = TextItem(text, element.placement, element.space, element.alpha);
    }
}

void UiSystem::AddDraws(const Element& element, std::vector<UiDraw>& out) {
    if (!(element.alpha > 0.0f)) {
        return;
    }
    // Usual case: the pointers found while collecting are enough and no component search is
    // needed.
    if (!element.moreGraphics) {
        if (element.image != nullptr) {
            AddImage(element, *element.image, out);
        }
        if (element.text != nullptr) {
            AddText(element, *element.text, out);
        }
        return;
    }
    for (const UIImage* image : element.object->GetComponents<UIImage>()) {
        AddImage(element, *image, out);
    }
    for (const UIText* text : element.object->GetComponents<UIText>()) {
        AddText(element, *text, out);
    }
}

// Collects for itself because the scene may have changed since the dispatch. The result is in
// painting order, back to front.
std::vector<UiDraw> UiSystem::BuildDrawList(SceneContext& context) const {
    std::vector<Element> elements;
    CollectElements(context, elements);
    std::vector<UiDraw> draws;
    // One extra place for the focus ring.
    draws.reserve(elements.size() + 1);
    const SceneObject* focused = FocusedObject();
    const Element* ringFor = nullptr;  // the ring waits for the end of the focused subtree
    for (const Element& element : elements) {
        // Depth-first order keeps a subtree together, so the first element outside it marks its
        // end. Placing the ring here puts it above the focused element's children but below
        // whatever is drawn later.
        if (ringFor != nullptr && !IsWithin(element.object, focused)) {
            draws.push_back(FocusRing(*ringFor));
            ringFor = nullptr;
        }
        AddDraws(element, draws);
        if (focused != nullptr && element.object == focused && element.alpha > 0.0f) {
            ringFor = &element;
        }
    }
    // The focused subtree reached the end of the list, so no later element triggered the ring.
    if (ringFor != nullptr) {
        draws.push_back(FocusRing(*ringFor));
    }
    return draws;
}

}  // namespace pz
