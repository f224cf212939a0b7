/*
 * Drives a simulated pointer over interface elements and checks which element receives enter,
 * exit, down, up and click, and in what order. Input is set first and one engine frame then
 * delivers the events; trigger callbacks append to a shared log that each test compares as a
 * whole, so a missing, extra or misplaced event fails. Alongside the log, the tests ask which
 * object the pointer is over, because an element can hold the pointer without receiving any
 * events.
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

// Records what the interface said about the pointer when the updates ran.
class OverProbe : public Component {
    PZ_COMPONENT(OverProbe)

  public:
    // Holds one entry for each frame in which Update sees a press, so its length also tells how
    // many presses were noticed.
    std::vector<std::string> seen;
    void Update() override {
        // Frames without a press leave no entry, which lets a test release and move the pointer
        // without adding to the record.
        if (Context().Get<Input>().PointerWentDown()) {
            const SceneObject* over = Context().Get<UiSystem>().PointerOverUi();
            seen.push_back(over != nullptr ? over->Name() : "world");
        }
    }
};

// A 1280x720 canvas at scale 1, so window and reference units agree but for y.
class UiPointerTest : public ::testing::Test {
  protected:
    // Two overlapping buttons; b is drawn later, so it is on top.
    static constexpr glm::vec2 kOnlyA{150, 125};
    // Button a covers x 100..300 and y 100..200, b covers x 250..450 and y 150..250. They share x
    // 250..300 and y 150..200, which holds this point; moving either button means checking all
    // four points again.
    static constexpr glm::vec2 kOverlap{275, 175};
    static constexpr glm::vec2 kOnlyB{400, 225};
    static constexpr glm::vec2 kNothing{700, 600};

    test::TestEngine t;
    SceneObject& canvasObject = t.GetScene().CreateObject("canvas");
    Canvas& canvas = canvasObject.AddComponent<Canvas>();
    std::vector<std::string> log;
    // Has to stay below the scene, canvas and log, which are initialised first and which the
    // button setup refers to, and above b, because creation order decides which of the two lies on
    // top.
    SceneObject& a = Button("a", {100, 100}, {200, 100});
    SceneObject& b = Button("b", {250, 150}, {200, 100});

    // Runs the freshly built scene through one frame before the first pointer input of each test.
    void SetUp() override { t.Frames(1); }

    // An element given by its window rectangle (top left, size).
    SceneObject& Element(const std::string& name, glm::vec2 topLeft, glm::vec2 size,
                         SceneObject* parent = nullptr) {
        return test::WindowElement(t.GetScene(), canvasObject, name, topLeft, size, parent);
    }
    // The callbacks hold their own copy of the name, so a log entry does not need the object at
    // the time of the call. They also hold the fixture pointer, through which they reach the log.
    PointerEventTrigger& Trigger(SceneObject& o) {
        auto& trigger = o.AddComponent<PointerEventTrigger>();
        const std::string name = o.Name();
        trigger.onPointerEnter = [this, name] { log.push_back(name + ".enter"); };
        trigger.onPointerExit = [this, name] { log.push_back(name + ".exit"); };
        trigger.onPointerDown = [this, name] { log.push_back(name + ".down"); };
        trigger.onPointerUp = [this, name] { log.push_back(name + ".up"); };
        trigger.onPointerClick = [this, name] { log.push_back(name + ".click"); };
        return trigger;
    }
    SceneObject& Button(const std::string& name, glm::vec2 topLeft, glm::vec2 size,
                        SceneObject* parent = nullptr) {
        SceneObject& o = Element(name, topLeft, size, parent);
        o.AddComponent<UIImage>();
        Trigger(o);
        return o;
    }

    enum class Action { Move, Press, Release, Click };
    // The pointer moves before any button change, so a press counts at the new place. A click
    // presses and releases ahead of the same single frame, so both edges have to be handled within
    // it.
    void Pointer(glm::vec2 at, Action action = Action::Move) {
        Input& input = t.engine.GetInput();
        input.MovePointer(at);
        if (action == Action::Press || action == Action::Click) {
            input.PressPointer();
        }
        if (action == Action::Release || action == Action::Click) {
            input.ReleasePointer();
        }
        t.Frames(1);
    }
    // Gives the hit as of the last frame run, with "world" standing for no element under the
    // pointer.
    std::string Over() {
        const SceneObject* over = t.engine.GetUi().PointerOverUi();
        return over != nullptr ? over->Name() : "world";
    }
    using Log = std::vector<std::string>;
};

TEST_F(UiPointerTest, TheTopmostElementUnderThePointerTakesTheEvents) {
    Pointer(kOverlap, Action::Click);
    EXPECT_EQ(log, (Log{"b.enter", "b.down", "b.up", "b.click"}));
    EXPECT_EQ(Over(), "b");
    log.clear();
    Pointer(kOnlyA, Action::Click);
    // One frame carries the whole change: the old element is left before the new one is entered,
    // and only then does the press arrive.
    EXPECT_EQ(log, (Log{"b.exit", "a.enter", "a.down", "a.up", "a.click"}));
    Pointer(kNothing);
    EXPECT_EQ(Over(), "world");
}

TEST_F(UiPointerTest, CanvasSortOrderDecidesBetweenCanvases) {
    SceneObject& front = t.GetScene().CreateObject("front canvas");
    front.AddComponent<Canvas>().sortOrder = 1;
    SceneObject& cover = t.GetScene().CreateObject("cover", &front);
    // Fills the front canvas, so the cover lies over both buttons wherever the pointer goes. Its
    // trigger makes any event it wrongly takes show up in the log.
    cover.AddComponent<RectTransform>().Stretch();
    cover.AddComponent<UIImage>();
    Trigger(cover);
    canvas.sortOrder = 2;  // now the buttons' canvas is in front again
    Pointer(kOnlyA, Action::Press);
    EXPECT_EQ(log, (Log{"a.enter", "a.down"}));
    // Drops the buttons below the cover, whose canvas has order 1, while the pointer is held down
    // and stands still.
    canvas.sortOrder = 0;
    log.clear();
    Pointer(kOnlyA, Action::Release);
    // The cover takes over the hover, yet the release still goes to a, which got the press. No
    // click follows for either, since press and release met different elements.
    EXPECT_EQ(log, (Log{"a.exit", "cover.enter", "a.up"}));
}

TEST_F(UiPointerTest, WhatCoversAButtonDecidesWhetherItGetsThePointer) {
    // Each row changes a fresh cover over button a, then states the events expected after a press
    // and the element that should hold the pointer.
    struct Case {
        std::string name;
        std::function<void(SceneObject& cover, UIImage& image)> setup;
        Log expected;
        std::string over;
    };
    const std::vector<Case> cases = {
        {"inactive",
         [](SceneObject& c, UIImage&) { c.SetActive(false); },
         {"a.enter", "a.down"},
         "a"},
        {"transparent, no raycast target",
         [](SceneObject&, UIImage& i) {
             // Zero alpha alone does not let the pointer through, as the invisible catcher below
             // shows; it is the raycast flag that opens the way to a.
             i.color.a = 0.0f;
             i.raycastTarget = false;
         },
         {"a.enter", "a.down"},
         "a"},
        {"image disabled",
         [](SceneObject&, UIImage& i) { i.SetEnabled(false); },
         {"a.enter", "a.down"},
         "a"},
        {"label",
         [](SceneObject& c, UIImage& i) {
             i.SetEnabled(false);
             c.AddComponent<UIText>().text = "label";  // not a raycast target by default
         },
         {"a.enter", "a.down"},
         "a"},
        {"invisible catcher", [](SceneObject&, UIImage& i) { i.color.a = 0.0f; }, {}, "cover"},
        {"group lets raycasts through",
         [](SceneObject& c, UIImage&) { c.AddComponent<CanvasGroup>().blocksRaycasts = false; },
         {"a.enter", "a.down"},
         "a"},
        {"group not interactable",
         [this](SceneObject& c, UIImage&) {
             // Unlike blocksRaycasts, this keeps the cover in the way: it holds the pointer, but
             // its trigger stays silent and the press does not fall through to a.
             c.AddComponent<CanvasGroup>().interactable = false;
             Trigger(c);
         },
         {},
         "cover"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared here because the release at the end of the previous round may have added exit
        // and up entries after that round's check.
        log.clear();
        // Spans 50..450 by 50..350 and so includes the point being pressed. It is created after
        // both buttons, which puts it on top of them.
        SceneObject& cover = Element("cover", {50, 50}, {400, 300});
        c.setup(cover, cover.AddComponent<UIImage>());
        Pointer(kOnlyA, Action::Press);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(Over(), c.over);
        // Lets go and moves off every element, so the next row starts with no press pending and
        // its first event is an enter again.
        Pointer(kNothing, Action::Release);
        t.GetScene().Destroy(cover);
        t.Frames(1);
    }
}

TEST_F(UiPointerTest, NothingInANonInteractableGroupGetsEventsButItStillHoldsThePointer) {
    a.AddComponent<CanvasGroup>().interactable = false;
    Pointer(kOnlyA, Action::Click);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Over(), "a");
    // The pointer has not moved, yet an enter is expected next: it was withheld while the group
    // was not interactable, and it is due once events are allowed.
    a.GetComponent<CanvasGroup>()->interactable = true;
    Pointer(kOnlyA, Action::Click);
    EXPECT_EQ(log, (Log{"a.enter", "a.down", "a.up", "a.click"}));
}

TEST_F(UiPointerTest, EnterAndExitFollowThePointer) {
    for (const glm::vec2 at : {kOnlyA, kOnlyA, kOverlap, kOnlyB, kNothing, kOnlyB}) {
        Pointer(at);
    }
    // Six moves give five events. Repeating a point, or going from the overlap to the part with
    // only b, keeps the same element on top and so logs nothing.
    EXPECT_EQ(log, (Log{"a.enter", "a.exit", "b.enter", "b.exit", "b.enter"}));
    log.clear();
    // Something appearing under a pointer that stands still counts as well.
    b.SetActive(false);
    // A frame without any pointer input is enough to notice the change, and b still gets its exit
    // although it is already hidden.
    t.Frames(1);
    EXPECT_EQ(log, (Log{"b.exit"}));
}

TEST_F(UiPointerTest, UpGoesToTheElementThatGotTheDownAndOnlyThereIsAClick) {
    Pointer(kOnlyB, Action::Press);
    Pointer(kOnlyA);
    Pointer(kOnlyA, Action::Release);
    // The press began on b, so the up goes there even with the pointer over a. Button a sees
    // neither up nor click, because it never got the down.
    EXPECT_EQ(log, (Log{"b.enter", "b.down", "b.exit", "a.enter", "b.up"}));
    log.clear();
    Pointer(kNothing, Action::Press);  // a press on the world is nobody's
    Pointer(kOnlyA, Action::Release);
    // The exit comes from moving to the empty spot and the enter from coming back. The release
    // over a gives no up, as no element owned that press.
    EXPECT_EQ(log, (Log{"a.exit", "a.enter"}));
}

TEST_F(UiPointerTest, AGraphicWithoutATriggerHandsTheEventsToItsParent) {
    // Lies inside a and is drawn after it, so it is the topmost hit, but it has no trigger of its
    // own.
    SceneObject& icon = Element("icon", {110, 110}, {20, 20}, &a);
    icon.AddComponent<UIImage>();
    Pointer({120, 120}, Action::Click);
    EXPECT_EQ(log, (Log{"a.enter", "a.down", "a.up", "a.click"}));
    // The events climb to a, while the hover query still names the graphic that was actually hit.
    EXPECT_EQ(Over(), "icon");
}

TEST_F(UiPointerTest, UpdatesSeeWhetherThisFramesPressHitTheInterface) {
    OverProbe& probe = t.GetScene().CreateObject("probe").AddComponent<OverProbe>();
    t.Frames(1);
    // The pointer arrives and presses within the same frame, so the probe can only see "a" if the
    // hit is worked out before the updates run; last frame's answer would be "world".
    Pointer(kOnlyA, Action::Press);
    Pointer(kNothing, Action::Release);
    Pointer(kNothing, Action::Press);
    EXPECT_EQ(probe.seen, (Log{"a", "world"}));
}

TEST_F(UiPointerTest, CallbacksMayDestroyOrHideTheirOwnElement) {
    // Replaces the logging handler set by the fixture, so the log entry has to be written here by
    // hand. The fixture's reference to a must not be used once this has run.
    a.GetComponent<PointerEventTrigger>()->onPointerDown = [this] {
        log.push_back("a.down");
        t.GetScene().Destroy(a);
    };
    b.GetComponent<PointerEventTrigger>()->onPointerClick = [this] {
        log.push_back("b.click");
        b.SetActive(false);
        // The handler removes itself as its very last step, so nothing it captured is read
        // afterwards. Looking up the trigger still works on the object just hidden.
        b.GetComponent<PointerEventTrigger>()->onPointerClick = nullptr;
    };
    Pointer(kOnlyA, Action::Press);
    Pointer(kOnlyA, Action::Release);  // a is gone: no exit, no up
    Pointer(kOnlyB, Action::Click);
    Pointer(kOnlyB, Action::Click);  // b is hidden now
    // After its down, a never appears again, while b, hidden but not destroyed, still gets its
    // exit. The second click on b adds no enter, down or click.
    EXPECT_EQ(log, (Log{"a.enter", "a.down", "b.enter", "b.down", "b.up", "b.click", "b.exit"}));
}

}  // namespace
}  // namespace pz
