// The buttons' pointer reactions, their click events and the rules that
// disable the continue and the joker buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "content/GameEvents.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "support/ParamName.h"
#include "ui/UIButton.h"
#include "ui/UIButtonContinue.h"
#include "ui/UIButtonJokerBuilding.h"
#include "ui/UIButtonQuit.h"

namespace pz::test {
namespace {

const glm::vec4 kSelected = UIButton::selectedColor;
// The look at rest: setup and enabling bring the face and the caption back to this rgb.
const glm::vec4 kWhite{1.0f};

// Which of the three parts a test button gets. Each one present becomes a child object of the
// button; an absent one leaves the button's reference unset.
struct Parts {
    bool image;
    bool icon;
    bool text;
};

// The parts present, as in "ImageIconText".
std::string PartsName(const Parts& parts) {
    // Also names the parameterised tests, so the combinations listed there must differ and have at
    // least one part each.
    return std::string(parts.image ? "Image" : "") + (parts.icon ? "Icon" : "") +
           (parts.text ? "Text" : "");
}

void PrintTo(const Parts& parts, std::ostream* os) {
    *os << PartsName(parts);
}

// Buttons of the test's own making on a canvas of their own, 1280 x 720 at
// scale 1, each 200 x 80 with its middle at the given window point.
class ButtonTest : public ::testing::Test {
  protected:
    // Has to stand before canvas, whose initialiser already creates an object in this fixture's
    // scene.
    UiFixture f;
    SceneObject& canvas = f.t.GetScene().CreateObject("TestCanvas");

    void SetUp() override { canvas.AddComponent<Canvas>(); }

    SceneObject& Part(SceneObject& parent, const std::string& name) {
        SceneObject& part = f.t.GetScene().CreateObject(name, &parent);
        // Stretched over its parent, so that a part fills the button's whole 200 x 80.
        part.AddComponent<RectTransform>().Stretch();
        return part;
    }

    // Set up as its screen would, unless the caller has more to configure first.
    template <class T = UIButton>
    T& Make(const Parts& parts, glm::vec2 middle = {640.0f, 360.0f},
            std::vector<std::string> events = {"OnNewGame", "OnTutorial"}, bool setup = true) {
        SceneObject& object = f.t.GetScene().CreateObject("Button", &canvas);
        RectTransform& rect = object.AddComponent<RectTransform>();
        // With both anchors in the canvas's lower left corner, anchoredPosition counts from there.
        // Canvas y grows upwards and window y downwards, hence 720 - y: the window point (20, 20)
        // would become (20, 700).
        rect.anchorMin = rect.anchorMax = glm::vec2(0.0f);
        rect.anchoredPosition = {middle.x, 720.0f - middle.y};
        rect.sizeDelta = {200.0f, 80.0f};
        T& button = object.AddComponent<T>();
        if (parts.image) {
            UIImage& image = Part(object, "Image").AddComponent<UIImage>();
            // None of the parts starts out white, and their alphas of 0.9, 0.8 and 0.7 all differ,
            // so a test can tell whether a colour was replaced and whether each part kept its own
            // alpha.
            image.color = {0.2f, 0.4f, 0.6f, 0.9f};
            button.image = &image;
        }
        if (parts.icon) {
            UIImage& icon = Part(object, "Icon").AddComponent<UIImage>();
            icon.color = {0.5f, 0.5f, 0.1f, 0.8f};
            button.icon = &icon;
        }
        if (parts.text) {
            UIText& text = Part(object, "Text").AddComponent<UIText>();
            text.text = "Go";
            text.color = {0.1f, 0.1f, 0.1f, 0.7f};
            text.raycastTarget = true;  // a text-only button takes the pointer on its text
            button.text = &text;
        }
        button.clickEvents = GameEvents::List(f.t.engine.GetAssets(), events);
        // With setup off, the caller has to call SetupButton() itself once the remaining fields,
        // such as the edge or the joker's price, are filled in.
        if (setup) {
            button.SetupButton();
        }
        return button;
    }

    // The parts that are present, for checks over all of them.
    static std::vector<Component*> PartsOf(UIButton& button) {
        // The order is always image, icon, text. A test that stores one value per part and
        // compares later relies on it.
        std::vector<Component*> parts;
        if (button.image) {
            parts.push_back(button.image.Get());
        }
        if (button.icon) {
            parts.push_back(button.icon.Get());
        }
        if (button.text) {
            parts.push_back(button.text.Get());
        }
        return parts;
    }
    // Takes a UIImage or a UIText, the two kinds PartsOf() returns. For another component the
    // second cast would give null.
    static glm::vec4 ColorOf(Component* part) {
        if (auto* image = dynamic_cast<UIImage*>(part)) {
            return image->color;
        }
        return dynamic_cast<UIText*>(part)->color;
    }
    static float ScaleOf(Component* part) { return part->GetTransform().LocalScale().x; }

    // The colour a part of `button` shows for a look: the face and the caption
    // take it, the icon keeps its own, and every part keeps its alpha.
    static glm::vec4 Expected(const UIButton& button, const Component* part, const glm::vec4& look,
                              const glm::vec4& iconColor) {
        // The alpha is read from the part as it is now, so a comparison with this result tests the
        // rgb of face and caption but not their alpha. Tests that care about the alpha write out
        // the whole colour.
        const glm::vec4 own = ColorOf(const_cast<Component*>(part));
        if (part == button.icon.Get()) {
            return iconColor;
        }
        return {look.r, look.g, look.b, own.a};
    }

    // Zero without an image, so on a button that is only text the check of the resting position
    // compares 0 with 0.
    static float FaceY(const UIButton& button) {
        return button.image ? button.image->GetSceneObject()
                                  .GetComponent<RectTransform>()
                                  ->anchoredPosition.y
                            : 0.0f;
    }

    // The input shows its effect when a frame runs, so this helper, Press() and Release() run one
    // each. The pointer has to be over the button before Press() for the button to get it.
    void PointAt(glm::vec2 point) {
        f.t.engine.GetInput().MovePointer(point);
        f.t.Frames(1);
    }
    void Press() {
        f.t.engine.GetInput().PressPointer();
        f.t.Frames(1);
    }
    void Release() {
        f.t.engine.GetInput().ReleasePointer();
        f.t.Frames(1);
    }
};

// A fixture of its own for the parameter, so that the plain TEST_F tests on ButtonTest need none.
class PressAndRelease : public ButtonTest, public ::testing::WithParamInterface<Parts> {};

TEST_P(PressAndRelease, TintsUnderThePointerSinksWhilePressedAndRaisesItsEventsOnRelease) {
    UIButton& button = Make(GetParam());
    // Read after setup and before the pointer arrives: the icon must keep this colour through
    // every look that follows.
    const glm::vec4 iconColor = button.icon ? button.icon->color : kWhite;
    const float restY = FaceY(button);
    PointAt({640.0f, 360.0f});
    for (Component* part : PartsOf(button)) {
        EXPECT_EQ(ColorOf(part), Expected(button, part, kSelected, iconColor)) << "over the button";
        EXPECT_EQ(ScaleOf(part), 1.0f);
    }
    // Hovering alone raises nothing; the first event comes with the press.
    EXPECT_TRUE(f.log->order.empty());

    Press();
    const glm::vec4 pressedFace = UIButton::pressedColor;
    if (button.image) {
        EXPECT_EQ(ColorOf(button.image.Get()),
                  Expected(button, button.image.Get(), pressedFace, iconColor));
        // Canvas y grows upwards, so sinking means a smaller value.
        EXPECT_FLOAT_EQ(FaceY(button), restY - UIButton::PRESSED_SINK) << "the face sinks";
    }
    for (Component* part : PartsOf(button)) {
        EXPECT_EQ(ScaleOf(part), 1.0f) << "the button stays whole";
    }
    if (button.icon) {
        EXPECT_EQ(button.icon->color, iconColor);
    }
    EXPECT_EQ(f.log->order, std::vector<std::string>{"OnEnterButton"});

    Release();
    for (Component* part : PartsOf(button)) {
        EXPECT_EQ(ColorOf(part), Expected(button, part, kSelected, iconColor))
            << "the tint stays until the pointer leaves";
    }
    EXPECT_FLOAT_EQ(FaceY(button), restY);
    // The press gave OnEnterButton, and the release adds the button's own click events in the
    // order they were listed.
    EXPECT_EQ(f.log->order, (std::vector<std::string>{"OnEnterButton", "OnNewGame", "OnTutorial"}));

    // The button covers 540 to 740 across and 320 to 400 down in the window, so this point is well
    // outside it.
    PointAt({20.0f, 20.0f});
    for (Component* part : PartsOf(button)) {
        EXPECT_EQ(ColorOf(part), Expected(button, part, kWhite, iconColor));
    }
}

// While the game is between two screens a click does nothing, and the button
// does not pretend otherwise; the look comes when the game settles.
TEST_F(ButtonTest, WhileTheGameIsBusyNoHoverOrPressedLook) {
    UIButton& button = Make({true, false, true});
    const float restY = FaceY(button);
    f.data->gameAction = GameAction::Busy;
    PointAt({640.0f, 360.0f});
    Press();
    EXPECT_EQ(ColorOf(button.image.Get()), glm::vec4(1.0f, 1.0f, 1.0f, 0.9f));
    EXPECT_EQ(ColorOf(button.text.Get()), glm::vec4(1.0f, 1.0f, 1.0f, 0.7f));
    EXPECT_FLOAT_EQ(FaceY(button), restY);
    EXPECT_EQ(f.log->Count("OnEnterButton"), 0) << "no click sound for a dead button";
    // Released while the game is still busy, so that the look checked next comes from hovering
    // alone and not from a press still held.
    Release();
    // The pointer does not move from here on. One frame is enough for the button to follow the
    // game's state, into the tint and out of it again.
    f.data->gameAction = GameAction::GameOver;
    f.t.Frames(1);
    EXPECT_EQ(ColorOf(button.image.Get()), glm::vec4(glm::vec3(kSelected), 0.9f))
        << "settled under the pointer";
    f.data->gameAction = GameAction::Busy;
    f.t.Frames(1);
    EXPECT_EQ(ColorOf(button.image.Get()), glm::vec4(1.0f, 1.0f, 1.0f, 0.9f));
}

TEST_F(ButtonTest, ADisabledButtonsEdgeLosesItsColour) {
    UIButton& button = Make({true, false, true}, {640.0f, 360.0f}, {"OnNewGame"}, false);
    UIImage& edge = Part(button.GetSceneObject(), "Edge").AddComponent<UIImage>();
    const glm::vec4 accent{0.95f, 0.55f, 0.18f, 1.0f};
    edge.color = accent;
    button.edge = &edge;
    // The edge is assigned before setup, which must leave its colour alone. Enabling has to bring
    // this accent back, not the white that the face and the caption get.
    button.SetupButton();
    EXPECT_EQ(edge.color, accent);
    button.SetIsDisabled(true);
    EXPECT_EQ(edge.color, UIButton::disabledEdgeColor);
    button.SetIsDisabled(false);
    EXPECT_EQ(edge.color, accent);
}

// The second combination has only a caption, which takes the pointer because Make() turns
// raycastTarget on.
INSTANTIATE_TEST_SUITE_P(Parts, PressAndRelease,
                         ::testing::Values(Parts{true, true, true}, Parts{false, false, true},
                                           Parts{true, false, false}),
                         [](const auto& info) { return PartsName(info.param); });

TEST_F(ButtonTest, ADisabledButtonSwallowsEveryPointerEvent) {
    UIButton& button = Make({true, true, true});
    button.SetIsDisabled(true);
    // Taken after disabling, so these are the greyed colours, which the pointer must not change.
    std::vector<glm::vec4> before;
    for (Component* part : PartsOf(button)) {
        before.push_back(ColorOf(part));
    }
    PointAt({640.0f, 360.0f});
    Press();
    Release();
    PointAt({20.0f, 20.0f});
    std::size_t i = 0;
    for (Component* part : PartsOf(button)) {
        EXPECT_EQ(ColorOf(part), before[i++]);
        EXPECT_EQ(ScaleOf(part), 1.0f);
    }
    // Not even OnEnterButton, which an enabled button raises on the press.
    EXPECT_TRUE(f.log->order.empty());
}

TEST_F(ButtonTest, DisablingGreysImageAndTextButNotTheIconAndEnablingWhitensAllKeepingAlpha) {
    UIButton& button = Make({true, true, true});
    // Setup has already painted over the colours from Make(), so they are set again to show which
    // parts disabling changes.
    button.image->color = {0.2f, 0.4f, 0.6f, 0.9f};
    button.icon->color = {0.5f, 0.5f, 0.1f, 0.8f};
    button.text->color = {0.1f, 0.1f, 0.1f, 0.7f};
    button.SetIsDisabled(true);
    EXPECT_EQ(button.image->color, glm::vec4(0.7f, 0.7f, 0.7f, 0.9f));
    EXPECT_EQ(button.icon->color, glm::vec4(0.5f, 0.5f, 0.1f, 0.8f));
    EXPECT_EQ(button.text->color, glm::vec4(0.7f, 0.7f, 0.7f, 0.7f));
    button.SetIsDisabled(false);
    EXPECT_EQ(button.image->color, glm::vec4(1.0f, 1.0f, 1.0f, 0.9f));
    // The icon turns white as well; it does not go back to the 0.5, 0.5, 0.1 it kept while
    // disabled.
    EXPECT_EQ(button.icon->color, glm::vec4(1.0f, 1.0f, 1.0f, 0.8f));
    EXPECT_EQ(button.text->color, glm::vec4(1.0f, 1.0f, 1.0f, 0.7f));
}

TEST_F(ButtonTest, SetupStartsEnabledAndWhiteWithTheirOwnAlphas) {
    UIButton& button = Make({true, true, true});
    EXPECT_FALSE(button.IsDisabled());
    // Make() gave the face an rgb of 0.2, 0.4, 0.6. Setup replaces that and leaves the alpha.
    EXPECT_EQ(button.image->color, glm::vec4(1.0f, 1.0f, 1.0f, 0.9f));
    EXPECT_EQ(button.text->color, glm::vec4(1.0f, 1.0f, 1.0f, 0.7f));
}

TEST_F(ButtonTest, ContinueIsUsableExactlyWhenAGameIsSaved) {
    for (const int saved : {0, 1}) {
        // Set before the button is made, because no frame runs in between: the button decides
        // during setup whether it is disabled.
        GameState::SetIsGameSaved(saved);
        UIButtonContinue& button = Make<UIButtonContinue>({true, false, true});
        EXPECT_EQ(button.IsDisabled(), saved == 0) << "saved " << saved;
    }
}

TEST_F(ButtonTest, QuitEndsTheRunAfterItsEvents) {
    Make<UIButtonQuit>({true, false, false}, {640.0f, 360.0f}, {"OnClickBackToMenu"});
    PointAt({640.0f, 360.0f});
    Press();
    // The press alone must not quit; that waits for the release, as the click events do.
    EXPECT_FALSE(f.t.engine.QuitRequested());
    Release();
    EXPECT_EQ(f.log->Count("OnClickBackToMenu"), 1);
    EXPECT_TRUE(f.t.engine.QuitRequested());
}

// One price against one hand of cards. In the cases below, usable is true exactly when held is at
// least the price.
struct JokerCase {
    int price;
    int held;
    bool usable;
};

void PrintTo(const JokerCase& c, std::ostream* os) {
    *os << "price " << c.price << ", held " << c.held << (c.usable ? ", usable" : ", not usable");
}

class JokerButton : public ButtonTest, public ::testing::WithParamInterface<JokerCase> {
  protected:
    UIButtonJokerBuilding& MakeJoker(int price, int type) {
        // The joker icon lies on the canvas and not inside the button. Its alpha of 0.6 differs
        // from those of the button's own parts, so a mixed-up alpha would show.
        SceneObject& card = f.t.GetScene().CreateObject("JokerIcon", &canvas);
        card.AddComponent<RectTransform>();
        UIImage& jokerIcon = card.AddComponent<UIImage>();
        jokerIcon.color = {0.3f, 0.3f, 0.3f, 0.6f};
        auto& button =
            Make<UIButtonJokerBuilding>({true, true, true}, {640.0f, 360.0f},
                                        {"OnClickContinue", "OnPlaceJokerBuilding"}, false);
        // These fields have to be filled in before SetupButton(), which picks the sprite and the
        // disabled state. The two paths serve as labels that tell the test which sprite was
        // picked.
        button.numberJokerCards = price;
        button.blockType = type;
        button.enabledIcon.path = "enabled";
        button.diabledIcon.path = "disabled";
        button.jokerIcon = &jokerIcon;
        button.SetupButton();
        return button;
    }
};

TEST_P(JokerButton, IsUsableWhileTheCardsCoverItsPrice) {
    const JokerCase c = GetParam();
    // The cards in hand must be set before the button is made, since the checks below read the
    // result of setup without running a frame.
    f.data->currentJokerCards = c.held;
    f.data->gameAction = GameAction::JokerMenu;
    UIButtonJokerBuilding& button = MakeJoker(c.price, 4);
    EXPECT_EQ(button.IsDisabled(), !c.usable);
    EXPECT_EQ(button.icon->sprite.path, c.usable ? "enabled" : "disabled");
    const glm::vec3 rgb = c.usable ? glm::vec3(1.0f) : glm::vec3(0.7f);
    EXPECT_EQ(glm::vec3(button.jokerIcon->color), rgb);
    EXPECT_EQ(button.jokerIcon->color.a, 0.6f);
    EXPECT_EQ(glm::vec3(button.text->color), rgb);

    // Three arguments that mean nothing here, as a marker: a click that works replaces them with a
    // list of one, and a refused click leaves all three.
    f.Manager().eventArgs = std::vector<EventArg>{EventArg(1), EventArg(2), EventArg(3)};
    PointAt({640.0f, 360.0f});
    Press();
    Release();
    if (c.usable) {
        // For a price of 1 with 5 held, 4 cards are left.
        EXPECT_EQ(f.data->currentJokerCards, c.held - c.price);
        EXPECT_EQ(f.log->order, (std::vector<std::string>{"OnEnterButton", "OnClickContinue",
                                                          "OnPlaceJokerBuilding"}));
        // The type given to MakeJoker() has to arrive with the event.
        EXPECT_EQ(f.log->jokerTypes, std::vector<int>{4});
        EXPECT_EQ(f.log->cardsAtPlace, std::vector<int>{c.held - c.price})
            << "the cards are spent before the events go out";
        ASSERT_TRUE(f.Manager().eventArgs.has_value());
        EXPECT_EQ(f.Manager().eventArgs->size(), 1u);
    } else {
        EXPECT_EQ(f.data->currentJokerCards, c.held);
        EXPECT_TRUE(f.log->order.empty());
        EXPECT_EQ(f.Manager().eventArgs->size(), 3u) << "nothing was touched";
    }
}

// The menu's buttons still react while it fades out after a choice: those
// releases must neither spend cards nor ask the board for another building.
TEST_P(JokerButton, OutsideTheJokerMenuAChoiceSpendsAndRaisesNothing) {
    const JokerCase c = GetParam();
    for (GameAction action : {GameAction::Busy, GameAction::HighscoreGame, GameAction::MainMenu}) {
        // Cards, game state and log are set anew each round, so that nothing from the round before
        // counts. The buttons of earlier rounds stay in the scene at the same place.
        f.data->currentJokerCards = c.held;
        f.data->gameAction = action;
        f.log->order.clear();
        MakeJoker(c.price, 4);
        PointAt({640.0f, 360.0f});
        Press();
        Release();
        EXPECT_EQ(f.data->currentJokerCards, c.held);
        // Counts just the request for a building; the test leaves open whether other events are
        // raised.
        EXPECT_EQ(std::count(f.log->order.begin(), f.log->order.end(), "OnPlaceJokerBuilding"), 0);
    }
}

// One card short, exactly enough, more than enough and none at all. The test name is built from
// price and held, so no two cases may share both.
INSTANTIATE_TEST_SUITE_P(Cards, JokerButton,
                         ::testing::Values(JokerCase{2, 1, false}, JokerCase{2, 2, true},
                                           JokerCase{1, 5, true}, JokerCase{6, 0, false}),
                         [](const auto& info) {
                             return "Price" + NumberName(info.param.price) + "Held" +
                                    NumberName(info.param.held);
                         });

}  // namespace
}  // namespace pz::test
