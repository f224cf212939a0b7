/*
 * Checks how canvases and rect transforms turn anchors, pivots, sizes and the object tree into
 * window rectangles, and which draw entries come out of them. Each test builds a small tree under
 * the fixture's canvas, sets a viewport where the default does not serve, then reads either a
 * screen rectangle or the draw list. Layouts are given in reference units with y up, results come
 * in window pixels with y down, so expected numbers are scaled and flipped against the viewport
 * height. Results are read straight after a change with no frame run in between, so they have to
 * reflect the state at the moment of the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiSystem.h"
#include "support/TestEngine.h"

namespace pz {
namespace {

constexpr float kPi = 3.14159265f;

// The tests fill this by position, in the order anchor min, anchor max, pivot, position, size. All
// five are the same type, so reordering the fields would still compile and silently give every
// literal another meaning.
struct Layout {
    glm::vec2 anchorMin;
    glm::vec2 anchorMax;
    glm::vec2 pivot;
    glm::vec2 position;
    glm::vec2 size;
};

// Compares to a thousandth of a pixel, since scales such as 0.8 are not exact in float. The checks
// do not stop at the first failure, so one run shows every side that is off, each tagged with the
// caller's text.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.position.x, expected.position.x, 1e-3f) << what;
    EXPECT_NEAR(actual.position.y, expected.position.y, 1e-3f) << what;
    EXPECT_NEAR(actual.size.x, expected.size.x, 1e-3f) << what;
    EXPECT_NEAR(actual.size.y, expected.size.y, 1e-3f) << what;
}

// Members are initialised in the order they are declared: the engine has to exist before its scene
// can make the canvas object, and that object before the canvas component can be added to it.
class UiLayoutTest : public ::testing::Test {
  protected:
    test::TestEngine t;
    SceneObject& canvasObject = t.GetScene().CreateObject("canvas");
    Canvas& canvas = canvasObject.AddComponent<Canvas>();

    // Without a parent the element hangs directly under the fixture's canvas, so it is laid out
    // against the full canvas rectangle. The returned reference is what tests use to add graphics,
    // nest children or change the transform.
    SceneObject& Element(const std::string& name, const Layout& l, SceneObject* parent = nullptr) {
        SceneObject& o =
            t.GetScene().CreateObject(name, parent != nullptr ? parent : &canvasObject);
        RectTransform& r = o.AddComponent<RectTransform>();
        r.anchorMin = l.anchorMin;
        r.anchorMax = l.anchorMax;
        r.pivot = l.pivot;
        r.anchoredPosition = l.position;
        r.sizeDelta = l.size;
        return o;
    }
    // Dereferences without a check, so it may only be given objects that have a RectTransform, as
    // those made by Element do.
    static RectTransform& RectOf(SceneObject& o) { return *o.GetComponent<RectTransform>(); }
    // Builds a fresh list from the current scene on each call, so a test can change a component
    // and compare the lists before and after without running a frame.
    std::vector<UiDraw> Draws() { return t.engine.GetUi().BuildDrawList(t.engine.Context()); }
};

// With a 1280x720 reference the scale is the smaller of width / 1280 and height / 720. For
// 1024x768 these are 0.8 and about 1.067, so 0.8 wins, and the canvas becomes 1024 / 0.8 = 1280 by
// 768 / 0.8 = 960 units: the height gets the surplus.
TEST_F(UiLayoutTest, CanvasScaleMatchesTheSmallerRatioAndGivesTheRestToTheLongerAxis) {
    struct Case {
        int width, height;
        float scale;
        // Window size divided by the scale, so at least one axis equals the reference and the
        // other is equal or longer.
        glm::vec2 canvasSize;  // reference units
    };
    // The 3840x1600 row has ratios 3 and about 2.222. The height decides, which leaves a canvas
    // 3840 / 2.222 = 1728 units wide and 720 high.
    for (const Case& c : {Case{1280, 720, 1.0f, {1280, 720}}, Case{2560, 1440, 2.0f, {1280, 720}},
                          Case{640, 360, 0.5f, {1280, 720}}, Case{1920, 720, 1.0f, {1920, 720}},
                          Case{1024, 768, 0.8f, {1280, 960}},
                          Case{3840, 1600, 1600.0f / 720.0f, {3840.0f * 720.0f / 1600.0f, 720}}}) {
        t.engine.SetViewport(c.width, c.height);
        const Canvas::Space space = canvas.CurrentSpace();
        EXPECT_NEAR(space.scale, c.scale, 1e-5f) << c.width << "x" << c.height;
        EXPECT_NEAR(space.Size().x, c.canvasSize.x, 1e-2f) << c.width << "x" << c.height;
        EXPECT_NEAR(space.Size().y, c.canvasSize.y, 1e-2f) << c.width << "x" << c.height;
    }
    // A zero reference width makes the width ratio a division by zero. Only finiteness is
    // asserted, so the fallback value itself is left open.
    canvas.referenceResolution = {0.0f, 720.0f};  // nonsense stays finite
    EXPECT_TRUE(std::isfinite(canvas.ScaleFactor()));
}

// The player's interface size is one factor on the fitted scale: what is
// drawn, where it lies and the rect a click is tested against all follow it.
TEST_F(UiLayoutTest, TheInterfaceScaleMultipliesEveryCanvasScale) {
    // Centred anchors and pivot keep the button's centre at the middle of the window at any scale,
    // so a shift in position can be told apart from a change in size.
    SceneObject& o =
        Element("button", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 40}});
    o.AddComponent<UIImage>();
    struct Case {
        int width, height;
        float factor, scale;
    };
    // The factor itself is limited, not the product: 9 acts as 2, while 2560x1440 at 1.2 reaches 2
    // * 1.2 = 2.4. A factor that is not a number counts as 1, so it cannot spread into every
    // rectangle.
    for (const Case& c :
         {Case{1280, 720, 1.5f, 1.5f}, Case{1280, 720, 0.9f, 0.9f}, Case{2560, 1440, 1.2f, 2.4f},
          Case{1280, 720, 9.0f, 2.0f}, Case{1280, 720, std::nanf(""), 1.0f}}) {
        t.engine.SetViewport(c.width, c.height);
        t.engine.GetUi().SetInterfaceScale(c.factor);
        EXPECT_NEAR(canvas.CurrentSpace().scale, c.scale, 1e-5f) << c.factor;
        // The drawn size and the screen rectangle are checked against the same number, 200 units
        // times the scale (480 pixels at 2.4), because a mismatch would make the visible button
        // differ from the area that reacts.
        const std::vector<UiDraw> draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_NEAR(draws[0].image.size.x, 200.0f * c.scale, 1e-3f) << c.factor;
        const Rect rect = RectOf(o).ScreenRect();
        EXPECT_NEAR(rect.size.x, 200.0f * c.scale, 1e-3f) << c.factor;
        EXPECT_NEAR(rect.Center().x, c.width / 2.0f, 1e-3f) << "stays centred";
    }
}

// A larger interface stops growing where the part of the design it must
// keep would leave the window, or at the bound its owner set; a smaller
// one, and the design's own fit, are never held back.
TEST_F(UiLayoutTest, TheInterfaceScaleGrowsAScreenOnlyAsFarAsItsKeptPartFits) {
    // Expected scale for a factor above 1: fit times factor, cut to the smaller of width / keep.x
    // and height / keep.y and to the largest bound, but never below the fit. A zero in keep or
    // largest means no limit. For 1920x1080 keeping 760x600 the fit is 1.5 and the wish 2.25; the
    // limits are about 2.53 and 1.8, so 1.8 results.
    struct Case {
        int width, height;
        glm::vec2 keep;
        float largest;
        float factor, scale;
    };
    for (const Case& c : {
             Case{1280, 720, {0, 0}, 0.0f, 1.5f, 1.5f},        // nothing kept
             Case{1280, 720, {760, 480}, 0.0f, 1.5f, 1.5f},    // 1140 x 720 still fits
             Case{1280, 720, {760, 600}, 0.0f, 1.5f, 1.2f},    // the height holds it at 720 / 600
             Case{1280, 720, {1280, 720}, 0.0f, 1.5f, 1.0f},   // the whole design: no growth
             Case{1920, 1080, {1280, 720}, 0.0f, 1.5f, 1.5f},  // ... but its fit in a larger window
             Case{1920, 1080, {760, 600}, 0.0f, 1.5f, 1.8f},   // 1080 / 600
             Case{1280, 720, {1280, 720}, 0.0f, 0.9f, 0.9f},   // smaller always
             Case{1280, 720, {1600, 900}, 0.0f, 1.0f, 1.0f},   // bigger than the design: its fit
             Case{1280, 720, {0, 0}, 1.2f, 1.5f, 1.2f},        // the owner's bound
             Case{1280, 720, {760, 600}, 1.3f, 1.5f, 1.2f},    // the tighter of the two
             Case{1280, 720, {0, 0}, 0.5f, 1.5f, 1.0f},        // a bound below the fit: the fit
             Case{1280, 720, {0, 0}, 1.2f, 0.9f, 0.9f},        // smaller always
         }) {
        t.engine.SetViewport(c.width, c.height);
        t.engine.GetUi().SetInterfaceScale(c.factor);
        // Both limits are written for every row because the canvas is shared by all of them; a
        // value left over from the row before would otherwise hold back the next.
        canvas.keepInView = c.keep;
        canvas.largestScale = c.largest;
        EXPECT_NEAR(canvas.CurrentSpace().scale, c.scale, 1e-5f)
            << c.width << "x" << c.height << " keeping " << c.keep.x << "x" << c.keep.y << " up to "
            << c.largest << " at " << c.factor;
    }
}

// Runs every layout at every window shape, including ones where the canvas is wider or taller than
// the reference. Expected rectangles are written by hand as formulas, so they do not lean on the
// layout code, apart from the canvas scale and size, which are tested on their own above.
TEST_F(UiLayoutTest, AnchorsAndPivotsPlaceRectsAtEveryViewportShape) {
    // Expected window rectangles from the scale s, the canvas size W x H in
    // reference units and the viewport height vh (y flips: canvas y is up).
    using Expect = std::function<Rect(float s, float W, float H, float vh)>;
    struct Case {
        std::string name;
        Layout layout;
        Expect expect;
    };
    // The first three layouts have both anchors on one point, so the size is taken as given. The
    // last two spread the anchors along one axis, where the size is added to the distance between
    // them and a negative value acts as a margin.
    const std::vector<Case> cases = {
        {"bottom left",
         {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}},
         [](float s, float, float, float vh) {
             // The window rectangle starts at its top edge, which is 20 + 50 = 70 units above the
             // bottom. At scale 1 and height 720 that is y = 650.
             return Rect{{10 * s, vh - 70 * s}, {100 * s, 50 * s}};
         }},
        {"top right",
         {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 40}},
         [](float s, float W, float H, float vh) {
             // With the pivot in the top right corner the offset of -10 moves the right edge to W
             // - 10, so the left edge lies 200 further in, at W - 210.
             return Rect{{(W - 210) * s, vh - (H - 10) * s}, {200 * s, 40 * s}};
         }},
        {"centre",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100}},
         [](float s, float W, float H, float vh) {
             // The pivot sits in the middle, so half the size goes to each side: 150 to the left
             // of W / 2 and 50 above H / 2.
             return Rect{{(W / 2 - 150) * s, vh - (H / 2 + 50) * s}, {300 * s, 100 * s}};
         }},
        {"bottom bar stretched",
         {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 60}},
         [](float s, float W, float, float vh) {
             // The anchors span the full width, so -40 gives W - 40; the centred pivot splits that
             // into 20 on each side. Vertically the anchors coincide, so 60 is the plain height
             // and the top edge lies at 10 + 60 = 70.
             return Rect{{20 * s, vh - 70 * s}, {(W - 40) * s, 60 * s}};
         }},
        {"right column stretched, pivot off centre",
         {{1, 0}, {1, 1}, {0.25f, 0.75f}, {-50, 0}, {80, -100}},
         [](float s, float W, float H, float vh) {
             // Height H - 100; the pivot, a quarter from the left and 3/4 up the
             // rect, sits 3/4 up the anchor line, moved 50 to the left.
             const float h = H - 100;
             // The pivot lands at W - 50 and a quarter of the width, 20 units, lies to its left:
             // for W = 1280 the left edge is 1210.
             const float left = W - 50 - 0.25f * 80;
             // For H = 720 the rect is 620 high, its bottom is at 540 - 465 = 75 and its top at
             // 695. The 100 units cut off are shared out by the pivot, 75 below and 25 above.
             const float bottom = 0.75f * H - 0.75f * h;
             return Rect{{left * s, vh - (bottom + h) * s}, {80 * s, h * s}};
         }},
    };
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{2560, 1440}, std::pair{1920, 720},
                               std::pair{1024, 768}}) {
        t.engine.SetViewport(w, h);
        const Canvas::Space space = canvas.CurrentSpace();
        for (const Case& c : cases) {
            SceneObject& o = Element(c.name, c.layout);
            const Rect expected =
                c.expect(space.scale, space.Size().x, space.Size().y, static_cast<float>(h));
            ExpectRect(RectOf(o).ScreenRect(), expected,
                       c.name + " at " + std::to_string(w) + "x" + std::to_string(h));
            // Removed again after its check, so elements do not pile up on the canvas over the
            // twenty combinations.
            t.GetScene().Destroy(o);
            t.Frames(1);
        }
    }
}

TEST_F(UiLayoutTest, ChildrenLayOutInTheirParentsRectangle) {
    t.engine.SetViewport(2560, 1440);  // scale 2
    // Centre at 640 + 100 = 740 across and 360 up; half the size, 150 by 50, to each side gives
    // the ranges used below.
    SceneObject& panel =
        Element("panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {300, 100}});
    // Top left corner of the panel, inset by 5.
    SceneObject& corner = Element("corner", {{0, 1}, {0, 1}, {0, 1}, {5, -5}, {50, 20}}, &panel);
    // Fills the panel but for a 10 unit margin.
    SceneObject& fill = Element("fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}}, &panel);
    // Panel in canvas units: x 590..890, y 310..410.
    ExpectRect(RectOf(corner).ScreenRect(), Rect{{595 * 2, (720 - 405) * 2}, {100, 40}}, "corner");
    // The panel is 300x100 units, less 20 on each axis: 280x80, or 560x160 pixels at scale 2. Its
    // top edge is 10 units below the panel's 410, hence the 400.
    ExpectRect(RectOf(fill).ScreenRect(), Rect{{600 * 2, (720 - 400) * 2}, {560, 160}}, "fill");
    // An object without a RectTransform passes its parent's rectangle on.
    SceneObject& plain = t.GetScene().CreateObject("plain", &panel);
    // Fully stretched without margins, it takes on exactly the rectangle it is handed. Getting the
    // panel's shows that the plain object in between neither shrinks nor resets it.
    SceneObject& inPlain =
        Element("inPlain", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &plain);
    ExpectRect(RectOf(inPlain).ScreenRect(), RectOf(panel).ScreenRect(), "through a plain object");
}

TEST_F(UiLayoutTest, ScaleAndRotationTurnAroundThePivotAndCarryOverToChildren) {
    // Parent and child are both centred, and no viewport is set: the numbers below rest on the
    // test engine's default of 1280x720, where the canvas scale is 1 and the middle is at 640,
    // 360.
    SceneObject& parent =
        Element("parent", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}});
    SceneObject& child =
        Element("child", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {40, 20}}, &parent);
    parent.GetTransform().SetLocalRotation(glm::angleAxis(kPi / 2, glm::vec3(0, 0, 1)));
    parent.GetTransform().SetLocalScale({2, 2, 1});
    // The child's offset to the right turns to an offset upwards, doubled.
    const Rect r = RectOf(child).ScreenRect();
    EXPECT_NEAR(r.Center().x, 640.0f, 1e-3f);
    EXPECT_NEAR(r.Center().y, 360.0f - 200.0f, 1e-3f);
    // The screen rectangle carries the parent's scale but not its turn: 40x20 doubled is 80x40,
    // still lying flat. Rotation is reported separately, so drawing and hit tests have to apply it
    // themselves around the rect.
    EXPECT_NEAR(r.size.x, 80.0f, 1e-3f);
    EXPECT_NEAR(r.size.y, 40.0f, 1e-3f);
    EXPECT_NEAR(RectOf(child).ScreenRotation(), kPi / 2, 1e-5f);
    // The 80x40 child now stands upright on screen: 40 wide, 80 high.
    EXPECT_TRUE(RectOf(child).ContainsScreenPoint({640 + 15, 160 + 35}));
    // Inside the flat 80x40 rectangle, whose half width is 40, but outside the turned one, whose
    // half width is only 20. It fails if the hit test ignores rotation.
    EXPECT_FALSE(RectOf(child).ContainsScreenPoint({640 + 35, 160}));

    // A pivot in the corner keeps that corner in place while scaling.
    SceneObject& box = Element("box", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {50, 50}});
    const glm::vec2 before = RectOf(box).ScreenRect().Min();
    box.GetTransform().SetLocalScale({3, 3, 1});
    const Rect scaled = RectOf(box).ScreenRect();
    EXPECT_NEAR(scaled.position.x, before.x, 1e-3f);
    // Max y is the lower edge in the window, since y runs down there. The box grows from 50 to 150
    // upwards and to the right, so its left and bottom edges stay at 100 units.
    EXPECT_NEAR(scaled.Max().y, 720.0f - 100.0f, 1e-3f);  // the bottom edge stays
    EXPECT_NEAR(scaled.size.x, 150.0f, 1e-3f);

    // At zero scale a window point cannot be mapped back into the box, as that would divide by
    // zero. The answer has to be a plain no, even for the box's own centre.
    box.GetTransform().SetLocalScale({0, 0, 1});
    EXPECT_FALSE(RectOf(box).ContainsScreenPoint(RectOf(box).ScreenRect().Center()));
}

// The parent is stretched, offset, scaled and turned at once, so reaching the target means undoing
// all of that, plus the canvas scale and the y flip. Reading the position back checks the round
// trip.
TEST_F(UiLayoutTest, SetScreenPositionPutsThePivotOnThePoint) {
    t.engine.SetViewport(1920, 1080);  // scale 1.5
    SceneObject& parent = Element("parent", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {30, -20}, {-100, -50}});
    parent.GetTransform().SetLocalScale({1.25f, 1.25f, 1});
    parent.GetTransform().SetLocalRotation(glm::angleAxis(0.3f, glm::vec3(0, 0, 1)));
    SceneObject& popup =
        Element("popup", {{0.2f, 0.7f}, {0.2f, 0.7f}, {0.5f, 0}, {0, 0}, {120, 40}}, &parent);
    // The same popup is moved from target to target, so each call has to replace the earlier
    // offset instead of adding to it.
    for (const glm::vec2 target : {glm::vec2(400, 300), glm::vec2(0, 0), glm::vec2(1900, 1070)}) {
        RectOf(popup).SetScreenPosition(target);
        const glm::vec2 got = RectOf(popup).GetScreenPosition();
        EXPECT_NEAR(got.x, target.x, 1e-2f);
        EXPECT_NEAR(got.y, target.y, 1e-2f);
    }
    // Unturned and unscaled, a bottom-centre pivot puts the rect just above the point.
    SceneObject& plain = Element("plain", {{0, 0}, {0, 0}, {0.5f, 0}, {0, 0}, {120, 40}});
    RectOf(plain).SetScreenPosition({300, 600});
    // At scale 1.5 the 120x40 rect is 180x60 pixels. The pivot is the middle of its bottom edge,
    // so the left side is at 300 - 90 = 210 and the top at 600 - 60 = 540.
    ExpectRect(RectOf(plain).ScreenRect(), Rect{{300 - 90, 600 - 60}, {180, 60}},
               "popup above point");
}

TEST_F(UiLayoutTest, DrawListFollowsCanvasSortOrderThenDepthFirstChildOrder) {
    // Makes an element whose text equals its name, so an entry in the draw list can be traced back
    // to the object that produced it.
    auto label = [&](SceneObject& parent, const std::string& name) -> SceneObject& {
        SceneObject& o = Element(name, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &parent);
        o.AddComponent<UIText>().text = name;
        return o;
    };
    canvas.sortOrder = 5;
    SceneObject& a = label(canvasObject, "a");
    label(a, "a1");
    label(a, "a2");
    label(canvasObject, "b");
    // Created after the main canvas but with the lowest order, so its label must come first;
    // creation order would put it behind.
    SceneObject& backObject = t.GetScene().CreateObject("back canvas");
    backObject.AddComponent<Canvas>().sortOrder = -1;
    label(backObject, "back");
    // A nested canvas draws at its own sort order, not inside its parent.
    SceneObject& overlay = t.GetScene().CreateObject("overlay", &a);
    overlay.AddComponent<Canvas>().sortOrder = 9;
    label(overlay, "overlay");
    // On one object the images come before the text, in component order.
    SceneObject& both = label(canvasObject, "both");
    both.AddComponent<UIImage>().sprite.path = "first";
    both.AddComponent<UIImage>().sprite.path = "second";

    std::vector<std::string> order;
    for (const UiDraw& d : Draws()) {
        // Images are told apart by sprite path and texts by their string, which turns the mixed
        // list into one sequence of names. The overlay appears after b although it hangs under a,
        // since its canvas has order 9 against 5.
        order.push_back(d.kind == UiDraw::Kind::Text ? d.text.utf8 : d.image.sprite.path);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"back", "a", "a1", "a2", "b", "first", "second",
                                               "both", "overlay"}));
}

// One element draws and each of the others is held back for a different reason: inactive object,
// disabled component, zero alpha, inactive parent, or text left empty. A count of one proves that
// all of these are skipped.
TEST_F(UiLayoutTest, OnlyActiveEnabledAndVisibleElementsDraw) {
    auto image = [&](const std::string& name) -> UIImage& {
        return Element(name, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}}).AddComponent<UIImage>();
    };
    image("shown");
    image("inactive").GetSceneObject().SetActive(false);
    image("disabled").SetEnabled(false);
    image("transparent").color.a = 0.0f;
    // The parent has no graphic of its own. Its child is active in itself, so only the state
    // inherited from above can keep it out of the list.
    SceneObject& hiddenParent =
        Element("hidden parent", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}});
    hiddenParent.SetActive(false);
    Element("child of hidden", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}}, &hiddenParent)
        .AddComponent<UIImage>();
    Element("empty text", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}}).AddComponent<UIText>();
    EXPECT_EQ(Draws().size(), 1u);

    // Switching off the canvas component alone, with its object still active, takes the remaining
    // visible image out as well.
    canvas.SetEnabled(false);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(UiLayoutTest, CanvasGroupAlphasMultiplyDownTheTree) {
    SceneObject& outer = Element("outer", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    outer.AddComponent<CanvasGroup>().alpha = 0.5f;
    SceneObject& inner = Element("inner", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &outer);
    CanvasGroup& innerGroup = inner.AddComponent<CanvasGroup>();
    innerGroup.alpha = 0.4f;
    UIImage& image = inner.AddComponent<UIImage>();
    image.color = {1, 0, 0, 0.8f};
    UIText& text = Element("text", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &inner)
                       .AddComponent<UIText>();
    text.text = "hello";
    text.color.a = 0.5f;
    // Added after the inner element, so depth-first order puts it last, at index 2 in the checks
    // below.
    Element("sibling", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &outer)
        .AddComponent<UIImage>();

    std::vector<UiDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_NEAR(draws[0].image.color.a, 0.5f * 0.4f * 0.8f, 1e-6f);
    // Groups act on alpha only; the colour channels come through unchanged.
    EXPECT_EQ(draws[0].image.color.r, 1.0f);
    EXPECT_NEAR(draws[1].text.color.a, 0.5f * 0.4f * 0.5f, 1e-6f);
    EXPECT_NEAR(draws[2].image.color.a, 0.5f, 1e-6f);  // outside the inner group

    innerGroup.alpha = 0.0f;
    draws = Draws();
    // The size is asserted again before going on: the image and text under the inner group are
    // dropped, not listed with alpha 0, and only the sibling remains.
    ASSERT_EQ(draws.size(), 1u);  // the inner subtree draws nothing
    // Its alpha is still 0 at this point, so the return of all three entries comes from ignoring
    // the group and not from a new value.
    innerGroup.SetEnabled(false);
    EXPECT_EQ(Draws().size(), 3u);  // a disabled group has no say
}

TEST_F(UiLayoutTest, ImageSettingsPassThroughAndScaleWithTheCanvas) {
    t.engine.SetViewport(2560, 1440);
    SceneObject& o = Element("gauge", {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {200, 30}});
    UIImage& image = o.AddComponent<UIImage>();
    image.sprite.shape = SpriteShape::RoundedRect;
    image.fillMethod = FillMethod::Horizontal;
    image.fillOrigin = 1;
    image.cornerRadius = 6.0f;
    struct Case {
        float amount, expected;
    };
    // Fill amounts outside 0 to 1 are clamped on the way into the draw entry: 1.7 becomes 1 and
    // -0.5 becomes 0. An amount of 0 still yields an entry, which the size check relies on.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{0.35f, 0.35f}, Case{1.0f, 1.0f}, Case{1.7f, 1.0f},
                          Case{-0.5f, 0.0f}}) {
        image.fillAmount = c.amount;
        const std::vector<UiDraw> draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        const UiImageDraw& d = draws[0].image;
        EXPECT_EQ(d.fill, FillMethod::Horizontal);
        EXPECT_FLOAT_EQ(d.fillAmount, c.expected) << c.amount;
        EXPECT_EQ(d.fillOrigin, 1);
        EXPECT_EQ(d.sprite.shape, SpriteShape::RoundedRect);
        // Lengths follow the canvas scale of 2, so the radius of 6 becomes 12, while fill amount
        // and origin are ratios or choices and stay as they are.
        EXPECT_FLOAT_EQ(d.cornerRadius, 12.0f);
        EXPECT_EQ(d.size, glm::vec2(400, 60));
        // The top edge is 10 + 30 = 40 units above the bottom, 80 pixels at scale 2, which puts it
        // at y = 1360.
        EXPECT_EQ(d.topLeft, glm::vec2(20, 1440 - 80));
    }
}

TEST_F(UiLayoutTest, TextRectAndPixelHeightScaleWithTheCanvasAndTheHierarchy) {
    t.engine.SetViewport(1920, 1080);  // scale 1.5
    SceneObject& o = Element("title", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -20}, {400, 60}});
    UIText& text = o.AddComponent<UIText>();
    text.text = "Plazora";
    text.fontSize = 40.0f;
    text.align = TextAlign::Left;
    text.bold = true;
    o.GetTransform().SetLocalScale({2, 2, 1});
    const std::vector<UiDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const UiTextDraw& d = draws[0].text;
    EXPECT_EQ(d.utf8, "Plazora");
    // Only the canvas scale goes into the pixel height, 40 * 1.5 = 60. The object's own scale of 2
    // is left out here and handed over in the scale field; applying it in both places would draw
    // the text at double the intended size.
    EXPECT_FLOAT_EQ(d.pixelHeight, 60.0f);
    EXPECT_EQ(d.size, glm::vec2(600, 90));
    EXPECT_FLOAT_EQ(d.scale, 2.0f);
    // Scaled around the top-centre pivot: the centre drops by the new half height.
    EXPECT_NEAR(d.topLeft.x + d.size.x / 2, 960.0f, 1e-3f);
    // The pivot is 20 units below the top edge, 30 pixels. The text is 90 * 2 = 180 pixels high
    // once scaled, so its centre lies 90 further down, at 120. The top left corner belongs to the
    // unscaled 600x90 box around that centre, so y is 120 - 45 = 75.
    EXPECT_NEAR(d.topLeft.y + d.size.y / 2, 30.0f + 90.0f, 1e-3f);
    EXPECT_EQ(d.align, TextAlign::Left);
    EXPECT_TRUE(d.bold);
}

}  // namespace
}  // namespace pz
