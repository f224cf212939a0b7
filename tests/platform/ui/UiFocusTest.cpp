/*
 * Moves the keyboard focus over buttons on a canvas and checks where it lands, what a key press
 * sends and how the focus ring is drawn. The fixture's Button makes an element whose pointer
 * callbacks write to a shared log; Key presses one key for one frame, and Walk repeats that and
 * records the focused name after each press. After adding or changing elements, most tests run a
 * frame before they press keys. An empty log therefore shows that moving the focus sent no pointer
 * events, while Draws gives the draw list for the ring tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PointerEventTrigger.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiSystem.h"
#include "support/TestEngine.h"
#include "support/WindowElement.h"

namespace pz {
namespace {

using Log = std::vector<std::string>;

// A 1280x720 canvas at scale 1 with buttons given by their window
// rectangles, each logging its pointer events.
class UiFocusTest : public ::testing::Test {
  public:  // the case tables build with it too
    test::TestEngine t;
    SceneObject& canvasObject = t.GetScene().CreateObject("canvas");
    Canvas& canvas = canvasObject.AddComponent<Canvas>();
    Log log;

    // An element given by its window rectangle (top left, size).
    SceneObject& Element(const std::string& name, glm::vec2 topLeft, glm::vec2 size,
                         SceneObject* parent = nullptr) {
        return test::WindowElement(t.GetScene(), canvasObject, name, topLeft, size, parent);
    }
    // The image gives the element something the pointer can hit and the trigger makes it a focus
    // stop; without either one the focus skips it. The name is captured by value because callbacks
    // outlive the argument, and the events go to the log in the order they are sent.
    SceneObject& Button(const std::string& name, glm::vec2 topLeft,
                        glm::vec2 size = {200.0f, 80.0f}, SceneObject* parent = nullptr) {
        SceneObject& o = Element(name, topLeft, size, parent);
        o.AddComponent<UIImage>();
        auto& trigger = o.AddComponent<PointerEventTrigger>();
        trigger.onPointerEnter = [this, name] { log.push_back(name + ".enter"); };
        trigger.onPointerExit = [this, name] { log.push_back(name + ".exit"); };
        trigger.onPointerDown = [this, name] { log.push_back(name + ".down"); };
        trigger.onPointerUp = [this, name] { log.push_back(name + ".up"); };
        trigger.onPointerClick = [this, name] { log.push_back(name + ".click"); };
        return o;
    }

    // The key and the shift state are set before the same frame, so that the two are seen
    // together. Shift is let go afterwards, so the next call starts without it.
    void Key(const std::string& name, bool shift = false) {
        Input& input = t.engine.GetInput();
        input.PressKey(name);
        input.SetShiftHeld(shift);
        t.Frames(1);
        input.SetShiftHeld(false);
    }
    // Gives "none" when nothing has the focus, so lost focus can be compared like any name.
    std::string Focused() {
        const SceneObject* o = t.engine.GetUi().FocusedObject();
        return o != nullptr ? o->Name() : "none";
    }
    // The focus after each of `count` presses of `key`.
    Log Walk(const std::string& key, int count, bool shift = false) {
        Log seen;
        for (int i = 0; i < count; ++i) {
            Key(key, shift);
            seen.push_back(Focused());
        }
        return seen;
    }
    // The list is built from the current state on request and is a separate copy, so lists from
    // before and after a key can be compared.
    std::vector<UiDraw> Draws() { return t.engine.GetUi().BuildDrawList(t.engine.Context()); }
};

// Two rows, made out of order; "b" sits a little lower than "a" and "c"
// but is still on their row.
class ReadingOrder : public UiFocusTest {
  protected:
    // The order of creation, e c a d b, differs from the reading order, so a walk that followed
    // the scene would fail. "b" starts 20 lower than its neighbours, well within their height of
    // 80.
    void SetUp() override {
        Button("e", {500, 400});
        Button("c", {900, 100});
        Button("a", {100, 100});
        Button("d", {100, 400});
        Button("b", {500, 120});
        t.Frames(1);
    }
};

TEST_F(ReadingOrder, TabGoesRowByRowLeftToRightAndWraps) {
    EXPECT_EQ(Focused(), "none");
    EXPECT_EQ(Walk("Tab", 6), (Log{"a", "b", "c", "d", "e", "a"}));
    // The focus is on "a" after the wrap, so going back first wraps to "e".
    EXPECT_EQ(Walk("Tab", 3, true), (Log{"e", "d", "c"}));
}

TEST_F(ReadingOrder, ShiftTabWithoutAFocusStartsAtTheLastElement) {
    EXPECT_EQ(Walk("Tab", 2, true), (Log{"e", "d"}));
}

TEST_F(ReadingOrder, ArrowsStepBackAndOnUnlessTheGameTookThem) {
    EXPECT_EQ(Walk("Down", 2), (Log{"a", "b"}));
    EXPECT_EQ(Walk("Right", 1), (Log{"c"}));
    EXPECT_EQ(Walk("Up", 1), (Log{"b"}));
    // Left from "b" goes to "a", and once more wraps to the last element: arrows run through the
    // same ring as Tab.
    EXPECT_EQ(Walk("Left", 2), (Log{"a", "e"}));

    // With the arrows given to the game, Down leaves the focus on "e" instead of wrapping to "a".
    t.engine.GetUi().SetArrowNavigation(false);
    EXPECT_EQ(Walk("Down", 1), (Log{"e"}));
    EXPECT_EQ(Walk("Tab", 1), (Log{"a"}));  // Tab still moves it
    EXPECT_EQ(Walk("Escape", 1), (Log{"a"}));
    EXPECT_TRUE(log.empty()) << "navigation pressed nothing";
}

// The setup runs when the buttons a, b and c exist but before the frame that the walk relies on.
// It makes "b" unreachable in one particular way, and the name becomes part of the test's name.
struct SkipCase {
    const char* name;
    std::function<void(UiFocusTest& test, SceneObject& b)> setup;
};

// Test names and failure messages show the case, not the struct's bytes.
void PrintTo(const SkipCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the fixture with the parameter interface, so the parameterised tests have the same helpers
// as the plain ones.
class FocusSkips : public UiFocusTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(FocusSkips, AnElementNoClickCouldReach) {
    Button("a", {100, 100});
    SceneObject& b = Button("b", {400, 100});
    Button("c", {700, 100});
    GetParam().setup(*this, b);
    t.Frames(1);
    // The third step returns to "a", which shows that "b" is left out of the ring itself and not
    // just passed over once.
    EXPECT_EQ(Walk("Tab", 3), (Log{"a", "c", "a"}));
}

INSTANTIATE_TEST_SUITE_P(
    UiFocus, FocusSkips,
    ::testing::Values(
        SkipCase{"inactive", [](UiFocusTest&, SceneObject& b) { b.SetActive(false); }},
        SkipCase{"trigger disabled",
                 [](UiFocusTest&, SceneObject& b) {
                     b.GetComponent<PointerEventTrigger>()->SetEnabled(false);
                 }},
        SkipCase{"group not interactable",
                 [](UiFocusTest&, SceneObject& b) {
                     b.AddComponent<CanvasGroup>().interactable = false;
                 }},
        SkipCase{"parent group not interactable",
                 [](UiFocusTest& test, SceneObject& b) {
                     // The panel spans 350 to 650 across and 50 to 250 down, so it surrounds "b"
                     // but not "a" or "c". The flag sits on the parent only and has to reach the
                     // child.
                     SceneObject& panel = test.Element("panel", {350, 50}, {300, 200});
                     panel.AddComponent<CanvasGroup>().interactable = false;
                     b.SetParent(&panel);
                     // Where it was: 50 in from the panel's left, 70 up from its bottom.
                     b.GetComponent<RectTransform>()->anchoredPosition = {50.0f, 70.0f};
                 }},
        SkipCase{"invisible group",
                 [](UiFocusTest&, SceneObject& b) { b.AddComponent<CanvasGroup>().alpha = 0.0f; }},
        SkipCase{"lets raycasts through",
                 [](UiFocusTest&, SceneObject& b) {
                     b.AddComponent<CanvasGroup>().blocksRaycasts = false;
                 }},
        SkipCase{"covered",
                 [](UiFocusTest& test, SceneObject&) {
                     // Made after "b", so it lies on top and takes the pointer there. It has no
                     // trigger, so it does not become a stop itself.
                     test.Element("cover", {350, 50}, {300, 200}).AddComponent<UIImage>();
                 }},
        SkipCase{
            "nothing takes the pointer",
            [](UiFocusTest&, SceneObject& b) { b.GetComponent<UIImage>()->raycastTarget = false; }},
        SkipCase{"disabled",
                 [](UiFocusTest&, SceneObject& b) {
                     b.GetComponent<PointerEventTrigger>()->isDisabled = [] { return true; };
                 }}),
    [](const ::testing::TestParamInfo<SkipCase>& info) {
        // GoogleTest allows only letters, digits and underscores in parameter names, so the spaces
        // are replaced. The names must also stay different from each other.
        std::string name = info.param.name;
        for (char& c : name) {
            c = (c == ' ') ? '_' : c;
        }
        return name;
    });

// The focus stays where it is (the ring must not jump by itself), but the
// next step in either direction goes past the element, until it is enabled.
TEST_F(UiFocusTest, AFocusedElementThatIsDisabledIsPassedByTheNextStep) {
    Button("a", {100, 100});
    bool disabled = false;
    // The callback reads the variable by reference, so the test switches the element on and off
    // without touching its trigger.
    Button("b", {400, 100}).GetComponent<PointerEventTrigger>()->isDisabled = [&disabled] {
        return disabled;
    };
    Button("c", {700, 100});
    t.Frames(1);
    EXPECT_EQ(Walk("Tab", 2), (Log{"a", "b"}));
    disabled = true;
    t.Frames(1);
    EXPECT_EQ(Focused(), "b");
    // The step starts from the disabled element's own place, so it goes to "c", and the one after
    // wraps to "a" rather than to the start of some new walk.
    EXPECT_EQ(Walk("Tab", 2), (Log{"c", "a"}));
    // From "a", Right passes "b" and reaches "c"; Shift+Tab then passes it the other way.
    EXPECT_EQ(Walk("Right", 1), (Log{"c"}));
    EXPECT_EQ(Walk("Tab", 1, true), (Log{"a"}));
    disabled = false;
    // No extra frame is needed: the one inside the key press already sees the element enabled
    // again.
    EXPECT_EQ(Walk("Tab", 1), (Log{"b"}));
}

// A slider or a choice takes Left and Right as steps of its value and
// keeps the focus; Up, Down and Tab still move on, and the other elements
// keep the arrows as before.
TEST_F(UiFocusTest, LeftAndRightAdjustAnElementThatTakesThem) {
    Button("a", {100, 100});
    std::vector<int> steps;
    // Having an onAdjust callback is all that makes this button differ from the others: it claims
    // Left and Right while it is focused.
    Button("slider", {100, 300}).GetComponent<PointerEventTrigger>()->onAdjust =
        [&steps](int step) { steps.push_back(step); };
    Button("c", {100, 500});
    t.Frames(1);
    EXPECT_EQ(Walk("Down", 2), (Log{"a", "slider"}));
    EXPECT_EQ(Walk("Right", 2), (Log{"slider", "slider"}));
    EXPECT_EQ(Walk("Left", 1), (Log{"slider"}));
    // Right passes +1 and Left passes -1, one call for each press.
    EXPECT_EQ(steps, (std::vector<int>{1, 1, -1}));
    EXPECT_EQ(Walk("Down", 1), (Log{"c"}));
    EXPECT_EQ(Walk("Left", 1), (Log{"slider"})) << "from another element Left moves back";
    // Still three: the press that brought the focus to the slider must not also change its value.
    EXPECT_EQ(steps.size(), 3u);
    EXPECT_EQ(Walk("Tab", 1), (Log{"c"}));
    EXPECT_TRUE(log.empty()) << "adjusting pressed nothing";

    // While the game has the arrows, they neither move nor adjust.
    t.engine.GetUi().SetArrowNavigation(false);
    // Shift+Tab puts the focus back on the slider, so the Right below would adjust it if the
    // arrows were still in use.
    EXPECT_EQ(Walk("Tab", 1, true), (Log{"slider"}));
    EXPECT_EQ(Walk("Right", 1), (Log{"slider"}));
    EXPECT_EQ(steps.size(), 3u);
}

TEST_F(UiFocusTest, WithEveryElementDisabledNothingTakesTheFocus) {
    // The list holds pointers because SceneObject references cannot be stored in an initializer
    // list directly.
    for (SceneObject* o : {&Button("a", {100, 100}), &Button("b", {400, 100})}) {
        o->GetComponent<PointerEventTrigger>()->isDisabled = [] { return true; };
    }
    t.Frames(1);
    EXPECT_EQ(Walk("Tab", 2), (Log{"none", "none"}));
    EXPECT_EQ(Walk("Up", 1), (Log{"none"}));
}

// The parameter is the key's name as the input system knows it.
class FocusPress : public UiFocusTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FocusPress, PressesLikeAClickDownNowUpAndClickNextFrame) {
    Button("a", {100, 100});
    Button("b", {400, 100});
    t.Frames(1);
    Walk("Tab", 2);
    Key(GetParam());
    EXPECT_EQ(log, (Log{"b.down"}));
    // The release comes one frame after the press without the test sending anything, and the click
    // comes in the same frame, after the up.
    t.Frames(1);
    EXPECT_EQ(log, (Log{"b.down", "b.up", "b.click"}));
    // Three idle frames would reveal a press that repeats or a click that is sent twice.
    t.Frames(3);
    EXPECT_EQ(log.size(), 3u) << "one click per key press";
    EXPECT_EQ(Focused(), "b") << "the focus stays after the press";
}

INSTANTIATE_TEST_SUITE_P(UiFocus, FocusPress, ::testing::Values("Return", "Keypad Enter", "Space"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Only "Keypad Enter" begins with K, and its space would not be
                             // allowed in a test name.
                             return std::string(info.param[0] == 'K' ? "KeypadEnter" : info.param);
                         });

TEST_F(UiFocusTest, PressIsTheSameSequenceAsTheMousesOnTheElement) {
    Button("a", {100, 100});
    t.Frames(1);
    Input& input = t.engine.GetInput();
    // The point lies inside the button, which covers 100 to 300 across and 100 to 180 down. Moving
    // and pressing before the same frame gives the enter and the down together.
    input.MovePointer({150, 130});
    input.PressPointer();
    t.Frames(1);
    input.ReleasePointer();
    t.Frames(1);
    // Copied now, because moving the pointer away below logs an exit that is not part of the
    // press.
    const Log mouse = log;
    // The pointer has to be off the button before the keyboard part, so that the log then holds
    // only what the keys caused.
    input.MovePointer({900, 600});
    t.Frames(1);
    log.clear();

    Key("Tab");
    Key("Return");
    t.Frames(1);
    // The mouse also came and went; the keyboard sends the rest alike.
    EXPECT_EQ(mouse, (Log{"a.enter", "a.down", "a.up", "a.click"}));
    EXPECT_EQ(log, (Log{"a.down", "a.up", "a.click"}));
}

TEST_F(UiFocusTest, EnterWithoutAFocusPressesNothing) {
    Button("a", {100, 100});
    t.Frames(1);
    Key("Return");
    Key("Space");
    t.Frames(1);
    EXPECT_TRUE(log.empty());
}

TEST_F(UiFocusTest, AnElementGoneByTheReleaseGetsItsUpButNoClick) {
    SceneObject& a = Button("a", {100, 100});
    // Replaces the logging callback from Button. The element hides itself while its own down is
    // being handled, as a button that closes its popup would do.
    a.GetComponent<PointerEventTrigger>()->onPointerDown = [this, &a] {
        log.push_back("a.down");
        a.SetActive(false);
    };
    t.Frames(1);
    Key("Tab");
    Key("Return");
    t.Frames(1);
    // The up still arrives so that a pressed look or state can end, but a click on something that
    // is gone must not act.
    EXPECT_EQ(log, (Log{"a.down", "a.up"}));
    EXPECT_EQ(Focused(), "none");
}

TEST_F(UiFocusTest, PointerMovementAndVanishingElementsDropTheFocus) {
    SceneObject& a = Button("a", {100, 100});
    Button("b", {400, 100});
    t.Frames(1);
    Walk("Tab", 2);
    // The pointer lands on empty canvas, so it is the movement itself that drops the focus, not
    // another element taking it.
    t.engine.GetInput().MovePointer({20, 20});
    t.Frames(1);
    EXPECT_FALSE(t.engine.GetUi().HasFocus());
    // The focus had been on "b". Starting again at "a" shows that the old place is not remembered.
    EXPECT_EQ(Walk("Tab", 1), (Log{"a"})) << "after the pointer, Tab starts again";

    a.SetActive(false);
    t.Frames(1);
    EXPECT_FALSE(t.engine.GetUi().HasFocus());
    a.SetActive(true);
    t.Frames(1);
    EXPECT_FALSE(t.engine.GetUi().HasFocus()) << "coming back does not bring the focus back";
    EXPECT_EQ(Walk("Tab", 1), (Log{"a"}));

    // The reference must not be used after this line. The focused object is destroyed rather than
    // hidden, so the system has to let go of it without reading it.
    t.GetScene().Destroy(a);
    t.Frames(1);
    EXPECT_FALSE(t.engine.GetUi().HasFocus());
    EXPECT_EQ(Walk("Tab", 1), (Log{"b"}));
}

TEST_F(UiFocusTest, TheFocusIsARingDrawnRightAfterTheFocusedSubtree) {
    SceneObject& a = Button("a", {100, 100});
    // The label is a child of "a", so "right after the subtree" differs from "right after the
    // element" and the test can tell them apart.
    SceneObject& label = Element("label", {110, 110}, {100, 40}, &a);
    label.AddComponent<UIText>().text = "Play";
    Button("b", {400, 100});
    t.Frames(1);
    const std::vector<UiDraw> plain = Draws();
    ASSERT_EQ(plain.size(), 3u);  // a, its label, b

    Key("Tab");
    const std::vector<UiDraw> focused = Draws();
    // The expected order is a, its label, the ring, b. Elements drawn later can therefore still
    // cover the ring.
    ASSERT_EQ(focused.size(), 4u);
    EXPECT_EQ(focused[1].kind, UiDraw::Kind::Text) << "the ring comes after the label";
    const UiDraw& ring = focused[2];
    EXPECT_EQ(ring.kind, UiDraw::Kind::Image);
    EXPECT_EQ(ring.image.sprite.shape, SpriteShape::RoundedFrame);
    EXPECT_EQ(ring.image.color, UiSystem::kFocusColor);
    EXPECT_GT(ring.image.cornerRadius, 0.0f);
    const float pad = UiSystem::kFocusPadding;
    // The ring goes around the element on all sides: it starts one padding further up and left,
    // and is two paddings wider and higher.
    EXPECT_FLOAT_EQ(ring.image.topLeft.x, 100.0f - pad);
    EXPECT_FLOAT_EQ(ring.image.topLeft.y, 100.0f - pad);
    EXPECT_FLOAT_EQ(ring.image.size.x, 200.0f + 2.0f * pad);
    EXPECT_FLOAT_EQ(ring.image.size.y, 80.0f + 2.0f * pad);
    // The sprite's line width is a share of the ring's height, so it is multiplied by the height
    // to get back the thickness on screen.
    EXPECT_NEAR(ring.image.sprite.lineWidth * (80.0f + 2.0f * pad), UiSystem::kFocusLine, 1e-3f);

    Key("Tab");
    const std::vector<UiDraw> onLast = Draws();
    ASSERT_EQ(onLast.size(), 4u);
    // The ring moves with the focus instead of adding a second one: the count stays at four, and
    // it now follows "b".
    EXPECT_EQ(onLast[3].image.sprite.shape, SpriteShape::RoundedFrame) << "after b, at the end";
    EXPECT_FLOAT_EQ(onLast[3].image.topLeft.x, 400.0f - pad);

    t.engine.GetInput().MovePointer({20, 20});
    t.Frames(1);
    EXPECT_EQ(Draws().size(), 3u) << "mouse users never see it";
}

TEST_F(UiFocusTest, TheRingFollowsTheCanvasScaleAndFades) {
    // 1280 / 640 and 720 / 360 both give 2, so the scale does not depend on which axis is used.
    canvas.referenceResolution = {640.0f, 360.0f};  // scale 2 in the 1280x720 viewport
    SceneObject& a = t.GetScene().CreateObject("a", &canvasObject);
    RectTransform& rect = a.AddComponent<RectTransform>();
    rect.anchoredPosition = {0.0f, 0.0f};  // the middle of the canvas
    rect.sizeDelta = {100.0f, 40.0f};
    a.AddComponent<UIImage>();
    a.AddComponent<PointerEventTrigger>();
    // Half visible still takes the focus; only an alpha of 0 counts as invisible in the skip cases
    // above.
    a.AddComponent<CanvasGroup>().alpha = 0.5f;
    t.Frames(1);
    Key("Tab");
    const std::vector<UiDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    const UiImageDraw& ring = draws[1].image;
    // The padding is given in canvas units and grows with the scale like the element, whose 100
    // units become 200 pixels.
    const float pad = 2.0f * UiSystem::kFocusPadding;
    EXPECT_FLOAT_EQ(ring.size.x, 200.0f + 2.0f * pad);
    // The group's alpha is multiplied with the ring colour's own, so the ring fades together with
    // the element it marks.
    EXPECT_FLOAT_EQ(ring.color.a, 0.5f * UiSystem::kFocusColor.a);
}

}  // namespace
}  // namespace pz
