/*
 * Lays out the game's screens in code and registers one builder for each under its class name. A
 * builder fills the root object it is given: it adds the screen's component, creates panels,
 * labels and buttons through the shared UiKit, and stores pointers to the parts that change later
 * in the component's fields. Texts come from the localization table, and buttons carry the names
 * of the events they raise. Children are drawn in the order they are created, and the `buttons`
 * lists are filled in focus order, so the sequence of calls is part of the layout.
 */
#include "content/ScreenTemplates.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "content/GameEvents.h"
#include "content/SoundBank.h"
#include "content/TutorialPages.h"
#include "content/UiKit.h"
#include "core/GameOptions.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/SpriteLoader.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Templates.h"
#include "platform/ui/AnimationClip.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Localization.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "ui/AdditionalScore.h"
#include "ui/SpriteAnimator.h"
#include "ui/TextShadow.h"
#include "ui/UI.h"
#include "ui/UIAbout.h"
#include "ui/UIButton.h"
#include "ui/UIButtonContinue.h"
#include "ui/UIButtonJokerBuilding.h"
#include "ui/UIButtonQuit.h"
#include "ui/UIGameOver.h"
#include "ui/UIHelp.h"
#include "ui/UIHighscoreGame.h"
#include "ui/UIJokerMenu.h"
#include "ui/UIMainMenu.h"
#include "ui/UINewGameQuestion.h"
#include "ui/UIOptionControl.h"
#include "ui/UIOptions.h"
#include "ui/UIScores.h"
#include "ui/UITutorial.h"
#include "ui/UITutorialHint.h"

namespace pz {

namespace {

using Palette = UiKit::Palette;

// Points of a parent's rectangle, from (0, 0) at the bottom left to (1, 1) at the top right. An
// offset in a `Place` counts from the chosen point with y up, so a negative y leads down from kTop
// and a negative x leads inwards from kRight.
constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};
constexpr glm::vec2 kMiddle{0.5f, 0.5f};
constexpr glm::vec2 kTopLeft{0.0f, 1.0f};
constexpr glm::vec2 kTopRight{1.0f, 1.0f};
constexpr glm::vec2 kLeft{0.0f, 0.5f};
constexpr glm::vec2 kRight{1.0f, 0.5f};
constexpr glm::vec2 kBottomLeft{0.0f, 0.0f};
constexpr glm::vec2 kBottomRight{1.0f, 0.0f};

constexpr glm::vec4 kPopupColor{1.0f, 0.87f, 0.28f, 1.0f};
// The alpha is used twice in BuildAdditionalScore, once as part of the shade's colour and once as
// the opacity its TextShadow works with, so both follow a change made here.
constexpr glm::vec4 kPopupShadow{0.24f, 0.14f, 0.05f, 0.8f};
constexpr glm::vec4 kFrameBackdrop{0.80f, 0.90f, 0.96f, 1.0f};
constexpr glm::vec4 kIndicatorPill{0.36f, 0.23f, 0.15f, 0.55f};
constexpr glm::vec4 kGlow{1.0f, 0.86f, 0.35f, 1.0f};

// The grey look of a picture for a disabled control: its lightness only,
// lifted and a little faded.
Sprite Greyed(const Sprite& sprite) {
    // Without pixels there is nothing to recolour, and the sprite goes back unchanged.
    if (!sprite.image) {
        return sprite;
    }
    // Works on a copy of the pixels, since the coloured original stays in use as the enabled icon.
    auto grey = std::make_shared<Image>(*sprite.image);
    for (std::size_t i = 0; i + 3 < grey->rgba.size(); i += 4) {
        std::uint8_t* p = &grey->rgba[i];
        // The weights add up to 1, so `light` stays within 0 to 255. The next line squeezes that
        // into a paler range: black becomes 60 and white 238, which takes away both colour and
        // contrast.
        const float light = 0.30f * p[0] + 0.59f * p[1] + 0.11f * p[2];
        const auto value = static_cast<std::uint8_t>(std::min(255.0f, 60.0f + 0.7f * light));
        p[0] = p[1] = p[2] = value;
        p[3] = static_cast<std::uint8_t>(p[3] * 0.85f);
    }
    Sprite out = sprite;
    out.image = std::move(grey);
    // The pixels no longer match the file the path names, so the copy must not carry that path.
    out.path.clear();
    return out;
}

// Adds an untinted image element: white as the colour leaves the sprite's own colours as they are.
// The returned reference lets callers store the image or go on to change its object.
UIImage& Picture(const UiKit& kit, SceneObject& parent, std::string name, const Place& place,
                 const Sprite& sprite) {
    UIImage& image =
        kit.Image(kit.Element(parent, std::move(name), place), SpriteShape::Image, Palette::kWhite);
    image.sprite = sprite;
    return image;
}

// ---- Root and popup --------------------------------------------------------

void BuildUi(Engine& engine, SceneObject& root) {
    // The popups' canvas: they live directly under the root.
    root.AddComponent<Canvas>().sortOrder = ScreenTemplates::kPopupLayer;
    UI& ui = root.AddComponent<UI>();
    // The popup's template is looked up by its class name, so AdditionalScore has to be registered
    // by the time this builder runs.
    ui.additionalScoreTemplate = &engine.GetTemplates().Get(AdditionalScore::kClassName);
    ui.listeningEvents = GameEvents::List(engine.GetAssets(), {"OnShowAdditionalScore"});
}

void BuildAdditionalScore(const UiKit& kit, SceneObject& root) {
    RectTransform& own = root.AddComponent<RectTransform>();
    // The popup itself is a point without size, and its children are centred on it, so wherever
    // the popup is put, the number's middle lies there.
    own.sizeDelta = glm::vec2(0.0f);
    AdditionalScore& popup = root.AddComponent<AdditionalScore>();
    const glm::vec2 size{260.0f, 56.0f};
    SceneObject& value = kit.Element(root, "Value", {kMiddle, {0.0f, 0.0f}, size});
    popup.transformRect = value.GetComponent<RectTransform>();
    // The shade first: it is drawn under the number.
    SceneObject& shade = kit.Element(value, "Shadow", {kMiddle, {2.0f, -3.0f}, size});
    kit.Text(shade, "", 32.0f, kPopupShadow, true);
    UIText& number = kit.Text(kit.Element(value, "Number", {kMiddle, {0.0f, 0.0f}, size}), "",
                              32.0f, kPopupColor, true);
    popup.value = &number;
    // The shade needs the number as its source, but had to be created before it to be drawn
    // underneath. That is why this component is added only now, when both exist.
    TextShadow& follow = shade.AddComponent<TextShadow>();
    follow.source = &number;
    follow.opacity = kPopupShadow.a;
}

// ---- Main menu -------------------------------------------------------------

// Two half lines that grow outwards from the middle, at height `y` of the
// record panel.
void RecordLines(const UiKit& kit, SceneObject& panel, float y, Ref<UIImage>& left,
                 Ref<UIImage>& right) {
    const glm::vec2 size{160.0f, 3.0f};
    for (const bool isLeft : {true, false}) {
        // Each half is 160 wide and centred 80 from the middle, so the two meet at x = 0. The fill
        // of the left one starts at its right end (origin 1) and that of the right one at its left
        // end (origin 0), which is the same point.
        SceneObject& line = kit.Element(panel, isLeft ? "LineLeft" : "LineRight",
                                        {kMiddle, {isLeft ? -80.0f : 80.0f, y}, size});
        UIImage& image = kit.Image(line, SpriteShape::RoundedRect, Palette::kWhite, 1.5f);
        image.fillMethod = FillMethod::Horizontal;
        image.fillOrigin = isLeft ? 1 : 0;
        (isLeft ? left : right) = &image;
    }
}

// The merge ladder along the bottom edge, from the hut in the left corner to
// the landmark tower in the right one, standing on a strip of grass.
void Skyline(const UiKit& kit, SceneObject& root) {
    SceneObject& ground = root.GetScene().CreateObject("Ground", &root);
    RectTransform& strip = ground.AddComponent<RectTransform>();
    // Anchored to both bottom corners, the strip is as wide as the root whatever the window's
    // shape; only its height of 22 is fixed. The buildings start at y = 14, so their feet overlap
    // the grass.
    strip.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    strip.pivot = {0.5f, 0.0f};
    strip.sizeDelta = {0.0f, 22.0f};
    kit.Image(ground, SpriteShape::Rectangle, {0.47f, 0.74f, 0.36f, 1.0f});
    SpriteLoader& sprites = kit.GetEngine().GetSprites();
    // Indexed by building type, so it needs one size for each of the types 0 to 7 that the two
    // loops run through.
    constexpr float kSizes[] = {56.0f, 64.0f, 72.0f, 80.0f, 88.0f, 96.0f, 104.0f, 112.0f};
    constexpr float kGap = 6.0f;
    // Running distances from the left and the right edge. On the left the pictures start at 22,
    // then 22 + 56 + 6 = 84, then 154 and 232, which ends the group at 312 and leaves the middle
    // free for the record.
    float left = 22.0f;
    float right = 22.0f;
    for (int type = 0; type < 4; ++type) {
        const float side = kSizes[type];
        Picture(kit, root, "Skyline_" + std::to_string(type),
                {kBottomLeft, {left, 14.0f}, {side, side}},
                sprites.LoadSprite(ScreenTemplates::BuildingIconPath(type)));
        left += side + kGap;
    }
    // Counts down because this group is laid out from the right corner inwards: the largest
    // picture, type 7, comes first at 22 from the edge, type 6 follows at 140, then 5 at 250 and 4
    // at 352.
    for (int type = 7; type >= 4; --type) {
        const float side = kSizes[type];
        Picture(kit, root, "Skyline_" + std::to_string(type),
                {kBottomRight, {-right, 14.0f}, {side, side}},
                sprites.LoadSprite(ScreenTemplates::BuildingIconPath(type)));
        right += side + kGap;
    }
}

void BuildMainMenu(const UiKit& kit, SceneObject& root) {
    kit.ScreenRoot(root, ScreenTemplates::kScreenLayer);
    // Title, panel and skyline fill the design from top to bottom: a larger
    // interface grows the menu only where the window has room for all of it.
    if (Canvas* canvas = root.GetComponent<Canvas>()) {
        canvas->keepInView = canvas->referenceResolution;
    }
    UIMainMenu& menu = root.AddComponent<UIMainMenu>();
    Engine& engine = kit.GetEngine();
    menu.listeningEvents = GameEvents::List(engine.GetAssets(), {"OnSwitchSound"});

    kit.ShadowedLabel(root, "Title", {kTop, {0.0f, -64.0f}, {900.0f, 120.0f}},
                      kit.Tr("mainmenu.title"), 92.0f, true);

    SceneObject& panel = kit.Panel(root, "MenuPanel", {kMiddle, {0.0f, -30.0f}, {460.0f, 428.0f}});
    const glm::vec2 size{380.0f, 62.0f};
    // The top of a row, counted from the panel's upper edge. The fifth row, index 4, starts at 30
    // + 304 = 334 and ends at 396 within the panel's 428, so a sixth row would need a taller
    // panel.
    auto at = [&](int row) { return Place{kTop, {0.0f, -30.0f - 76.0f * row}, size}; };
    // Buttons go into the list row by row and left before right, because the list's order is the
    // one Tab follows. Of the two events, the first is shared by buttons that feel alike and the
    // second is this button's own action.
    menu.buttons.emplace_back(&kit.Button<UIButton>(panel, "NewGameButton", at(0),
                                                    kit.Tr("mainmenu.newgame"),
                                                    {"OnClickNewGame", "OnNewGame"}));
    menu.buttons.emplace_back(&kit.Button<UIButtonContinue>(panel, "ContinueButton", at(1),
                                                            kit.Tr("mainmenu.continue"),
                                                            {"OnClickContinue", "OnContinueGame"}));
    // Two half-width buttons side by side in the third row.
    const glm::vec2 half{184.0f, 62.0f};
    menu.buttons.emplace_back(
        &kit.Button<UIButton>(panel, "OptionsButton", {kTop, {-98.0f, -30.0f - 76.0f * 2}, half},
                              kit.Tr("mainmenu.options"), {"OnClickContinue", "OnOptions"},
                              ButtonStyle::Secondary, 23.0f));
    menu.buttons.emplace_back(&kit.Button<UIButton>(
        panel, "ScoresButton", {kTop, {98.0f, -30.0f - 76.0f * 2}, half}, kit.Tr("mainmenu.scores"),
        {"OnClickContinue", "OnScores"}, ButtonStyle::Secondary, 23.0f));
    UIButton& sound =
        kit.Button<UIButton>(panel, "SoundButton", at(3), kit.Tr("mainmenu.soundon"),
                             {"OnClickSound", "OnSwitchSound"}, ButtonStyle::Secondary);
    menu.buttons.emplace_back(&sound);
    // The caption is a text inside the button's face, so it can be looked up only after the button
    // has been made. The menu keeps it together with soundLocalizedText, which gets no key here,
    // to be able to change the wording.
    menu.soundButtonText = UiKit::FaceOf(sound).GetComponentInChildren<UIText>();
    // About and Quit share the last row, Quit last in the Tab order.
    menu.buttons.emplace_back(&kit.Button<UIButton>(
        panel, "AboutButton", {kTop, {-98.0f, -30.0f - 76.0f * 4}, half}, kit.Tr("mainmenu.about"),
        {"OnClickContinue", "OnAbout"}, ButtonStyle::Quiet, 23.0f));
    menu.buttons.emplace_back(&kit.Button<UIButtonQuit>(
        panel, "QuitButton", {kTop, {98.0f, -30.0f - 76.0f * 4}, half}, kit.Tr("mainmenu.quit"),
        {"OnClickBackToMenu"}, ButtonStyle::Quiet, 23.0f));

    // Comes before the record, so the record's lines and text are drawn over the buildings where
    // the two meet.
    Skyline(kit, root);
    SceneObject& record = kit.Element(root, "Record", {kBottom, {0.0f, 34.0f}, {640.0f, 76.0f}});
    RecordLines(kit, record, 26.0f, menu.lineTopLeft, menu.lineTopRight);
    menu.highscoreText =
        &kit.Label(record, "HighscoreText", {kMiddle, {0.0f, 0.0f}, {640.0f, 40.0f}}, "", 28.0f,
                   Palette::kWhite, true);
    RecordLines(kit, record, -26.0f, menu.lineBottomLeft, menu.lineBottomRight);
    // There may be no table, in which case the localized strings keep their default state. The
    // same check guards the other screens.
    if (const Localization* table = kit.Table()) {
        menu.soundLocalizedText = LocalizedString(*table);
        menu.highscoreLocalizedText = LocalizedString(*table, "mainmenu.record.value");
    }
}

// Over the main menu: Cancel on the left, where the eye starts, and the one
// that takes the focus; Start in the accent colour on the right.
void BuildNewGameQuestion(const UiKit& kit, SceneObject& root) {
    kit.ScreenRoot(root, ScreenTemplates::kModalLayer);
    UINewGameQuestion& question = root.AddComponent<UINewGameQuestion>();
    kit.Dim(root);
    SceneObject& panel =
        kit.Panel(root, "QuestionPanel", {kMiddle, {0.0f, 0.0f}, {560.0f, 290.0f}});
    kit.Label(panel, "Title", {kTop, {0.0f, -28.0f}, {500.0f, 44.0f}},
              kit.Tr("newgame.question.title"), 32.0f, Palette::kInk, true);
    kit.Label(panel, "Text", {kTop, {0.0f, -84.0f}, {500.0f, 70.0f}},
              kit.Tr("newgame.question.text"), 22.0f, Palette::kInk);
    UIButton& cancel = kit.Button<UIButton>(
        panel, "NewGameCancelButton", {kBottom, {-128.0f, 30.0f}, {232.0f, 60.0f}},
        kit.Tr("newgame.question.cancel"), {"OnClickBackToMenu", "OnNewGameCancel"},
        ButtonStyle::Secondary);
    // Cancel enters the list first, as it stands on the left, and is also stored by itself so the
    // screen can pick it out without relying on its position.
    question.buttons.emplace_back(&cancel);
    question.cancelButton = &cancel;
    question.buttons.emplace_back(&kit.Button<UIButton>(
        panel, "NewGameStartButton", {kBottom, {128.0f, 30.0f}, {232.0f, 60.0f}},
        kit.Tr("newgame.question.start"), {"OnClickNewGame", "OnNewGameStart"}));
}

// ---- In-game display -------------------------------------------------------

// The joker sequence: the gauge glows, a card springs from it and flies
// into the card counter, which jumps; the two sounds mark its start and the
// card's arrival.
AnimationClip JokerClip() {
    // Times in seconds. The flying card exists from kLaunch to kArrival; all its tracks and the
    // jump of the counter are keyed to these three, so shifting one moves everything that belongs
    // to it.
    constexpr float kLaunch = 0.3f;
    constexpr float kPeak = 0.62f;
    constexpr float kArrival = 1.1f;
    // Positions of the card's centre, measured from the panel's top left corner. `counter` is the
    // middle of CardIcon, (20 + 36 / 2, -16 - 48 / 2) = (38, -40). `gauge` has the gauge's middle
    // as its x, 20 + 240 / 2, and lies just above its upper edge at -92. If those places in
    // JokerPanel change, these have to follow.
    const glm::vec2 gauge{140.0f, -87.0f};
    const glm::vec2 counter{38.0f, -40.0f};
    // The length has to cover the last key: both the glow's end and the counter's return to normal
    // size, at 1.1 + 0.4, fall on 1.5.
    AnimationClip clip(1.5f);
    // The display is looked up on the animated object when the event fires, so the clip holds no
    // pointer to one particular screen. That works because BuildHighscoreGame puts the display and
    // the animator on the same root.
    clip.Event(0.0f, [](Animator& animator) {
        if (auto* display = animator.GetSceneObject().GetComponent<UIHighscoreGame>()) {
            display->PlayJokerSound();
        }
    });
    clip.Event(kArrival, [](Animator& animator) {
        if (auto* display = animator.GetSceneObject().GetComponent<UIHighscoreGame>()) {
            display->PlayJokerCardSound();
        }
    });
    // Paths lead by object names from the animator's root, so renaming JokerPanel or one of its
    // children means changing them here as well.
    clip.ImageAlpha("JokerPanel/GaugeGlow",
                    {{0.0f, 0.0f}, {0.25f, 0.9f}, {1.2f, 0.6f}, {1.5f, 0.0f}},
                    Interpolation::Smooth);
    // The key at 0 hides the card even if the clip starts again while a card is still in flight.
    clip.Active("JokerPanel/FlyingCard", {{0.0f, false}, {kLaunch, true}, {kArrival, false}});
    clip.AnchoredPosition(
        "JokerPanel/FlyingCard",
        {{kLaunch, gauge}, {kPeak, gauge + glm::vec2(20.0f, 56.0f)}, {kArrival, counter}},
        Interpolation::Smooth);
    clip.Scale("JokerPanel/FlyingCard",
               {{kLaunch, glm::vec2(0.2f)}, {kPeak, glm::vec2(1.6f)}, {kArrival, glm::vec2(0.8f)}},
               Interpolation::Smooth);
    clip.Rotation("JokerPanel/FlyingCard", {{kLaunch, -25.0f}, {kPeak, 10.0f}, {kArrival, 0.0f}});
    // Icon and number swell together the moment the card lands and end at scale 1, so nothing
    // stays enlarged after the clip.
    for (const char* path : {"JokerPanel/CardIcon", "JokerPanel/JokerCount"}) {
        clip.Scale(path,
                   {{kArrival, glm::vec2(1.0f)},
                    {kArrival + 0.12f, glm::vec2(1.4f)},
                    {kArrival + 0.4f, glm::vec2(1.0f)}},
                   Interpolation::Smooth);
    }
    return clip;
}

// The in-game display's corner blocks: a column of panels and the joker
// button in the top left, the two small buttons in the top right.
constexpr Place kPopulationPlace{kTopLeft, {24.0f, -24.0f}, {280.0f, 92.0f}};
// The column is stacked by hand: the population panel ends at 24 + 92 = 116 and this one starts at
// 132; it ends at 256 and the button starts at 274. The same constants feed CornerReach, which
// keeps the reported reach in step with what is drawn.
constexpr Place kJokerPanelPlace{kTopLeft, {24.0f, -132.0f}, {280.0f, 124.0f}};
constexpr Place kJokerButtonPlace{kTopLeft, {24.0f, -274.0f}, {280.0f, 56.0f}};
// The pause button takes up 24 to 174 from the right edge, so an offset of 188 leaves a gap of 14
// between the two.
constexpr Place kTutorialPlace{kTopRight, {-188.0f, -24.0f}, {150.0f, 52.0f}};
constexpr Place kPausePlace{kTopRight, {-24.0f, -24.0f}, {150.0f, 52.0f}};

// How far blocks placed at one top corner reach into the window, with room
// for their shadows and edges and a margin before the board.
glm::vec2 CornerReach(std::initializer_list<Place> places) {
    constexpr glm::vec2 kShadowsAndMargin{16.0f, 22.0f};
    glm::vec2 reach(0.0f);
    for (const Place& place : places) {
        // Offset plus size is the distance from the corner to a block's far edge; abs makes this
        // hold for both corners, whose offsets differ in sign. The left column gives (24 + 280,
        // 274 + 56) = (304, 330), and (320, 352) with the margin; the right pair gives (338, 76)
        // and (354, 98).
        reach = glm::max(reach, glm::abs(place.offset) + place.size);
    }
    return reach + kShadowsAndMargin;
}

void JokerPanel(const UiKit& kit, SceneObject& root, UIHighscoreGame& display, const Sprite& card) {
    // Rows of at least 24 units: the smallest window still draws their
    // labels with a 12 pixel em.
    SceneObject& panel = kit.Panel(root, "JokerPanel", kJokerPanelPlace);
    Picture(kit, panel, "CardIcon", {kTopLeft, {20.0f, -16.0f}, {36.0f, 48.0f}}, card);
    UIText& label = kit.Label(panel, "JokersLabel", {kTopLeft, {68.0f, -12.0f}, {190.0f, 24.0f}},
                              kit.Tr("game.jokers"), 17.0f, Palette::kInkSoft);
    label.align = TextAlign::Left;
    display.jokerCardsLabelText = &label;
    if (const Localization* table = kit.Table()) {
        // Replaces the plain text set above with the form the language uses for a count of zero,
        // which matches the "0" shown below the label.
        display.jokerCardsLocalizedText = LocalizedString(*table, "game.jokers");
        label.text = table->GetCounted("game.jokers", 0);
    }
    UIText& count = kit.Label(panel, "JokerCount", {kTopLeft, {68.0f, -34.0f}, {80.0f, 34.0f}}, "0",
                              30.0f, Palette::kInk, true);
    count.align = TextAlign::Left;
    display.jokerCardsDisplayText = &count;
    // This label ends 68 + 24 = 92 below the panel's top, exactly where the gauge begins (124 - 14
    // - 18), so there is no room to move either towards the other.
    UIText& next =
        kit.Label(panel, "NextJokerLabel", {kTopRight, {-20.0f, -68.0f}, {240.0f, 24.0f}},
                  kit.Tr("game.nextjoker"), 14.0f, Palette::kInkSoft);
    next.align = TextAlign::Right;
    UIText& points = kit.Label(panel, "JokerPoints", {kTopRight, {-20.0f, -45.0f}, {150.0f, 24.0f}},
                               "0 / 0", 17.0f, Palette::kInk, true);
    points.align = TextAlign::Right;
    display.jokerPointsDisplayText = &points;

    const Place gauge{kBottomLeft, {20.0f, 14.0f}, {240.0f, 18.0f}};
    // Created before track and fill, so it shines from behind them. It reaches beyond the gauge on
    // all sides and stays invisible, with alpha 0, until JokerClip fades it in.
    kit.Image(kit.Element(panel, "GaugeGlow", {kBottomLeft, {0.0f, -8.0f}, {280.0f, 68.0f}}),
              SpriteShape::SoftDisc, kGlow)
        .color.a = 0.0f;
    kit.Image(kit.Element(panel, "GaugeTrack", gauge), SpriteShape::RoundedRect,
              Palette::kGaugeTrack, 9.0f);
    // Track and fill use the same place, so the fill covers the track exactly and its right end
    // alone shows the progress. It starts empty, matching the "0 / 0" above.
    UIImage& fill = kit.Image(kit.Element(panel, "GaugeFill", gauge), SpriteShape::RoundedRect,
                              Palette::kGauge, 9.0f);
    fill.fillMethod = FillMethod::Horizontal;
    fill.fillAmount = 0.0f;
    display.jokerPointsDisplayProgress = &fill;

    UIImage& flying =
        Picture(kit, panel, "FlyingCard", {kTopLeft, {0.0f, 0.0f}, {36.0f, 48.0f}}, card);
    RectTransform* rect = flying.GetSceneObject().GetComponent<RectTransform>();
    // JokerClip moves, scales and turns the card about its centre, and its positions are meant as
    // centres. With the pivot in the top left corner the card would land beside the icon.
    rect->pivot = kMiddle;
    // Hidden from the start; only the clip's Active track shows it.
    flying.GetSceneObject().SetActive(false);
}

void BuildHighscoreGame(const UiKit& kit, SceneObject& root, SoundBank& sounds) {
    kit.ScreenRoot(root, ScreenTemplates::kScreenLayer);
    UIHighscoreGame& display = root.AddComponent<UIHighscoreGame>();
    Engine& engine = kit.GetEngine();
    display.listeningEvents = GameEvents::List(engine.GetAssets(), {"OnGetNewJoker"});
    // Loaded once and given to both the resting icon and the flying card, so the card that lands
    // looks like the one in the counter.
    const Sprite card = engine.GetSprites().LoadSprite(ScreenTemplates::kJokerCardIconPath);

    // Everything stays in the corners of the top band, clear of the board
    // also when the player asks for a larger interface.
    display.topLeftReach = CornerReach({kPopulationPlace, kJokerPanelPlace, kJokerButtonPlace});
    display.topRightReach = CornerReach({kTutorialPlace, kPausePlace});
    SceneObject& population = kit.Panel(root, "PopulationPanel", kPopulationPlace);
    UIText& label =
        kit.Label(population, "PopulationLabel", {kTopLeft, {22.0f, -12.0f}, {236.0f, 24.0f}},
                  kit.Tr("game.population"), 17.0f, Palette::kInkSoft);
    label.align = TextAlign::Left;
    UIText& value =
        kit.Label(population, "PopulationValue", {kBottomLeft, {22.0f, 10.0f}, {236.0f, 48.0f}},
                  "0", 40.0f, Palette::kInk, true);
    value.align = TextAlign::Left;
    display.scoreDisplayText = &value;

    JokerPanel(kit, root, display, card);
    // An element around the label, so that whoever moves `queueLabel` moves the text and its
    // shadow as one. The place in the middle is only where it begins.
    SceneObject& queue = kit.Element(root, "QueueLabel", {kMiddle, {0.0f, 0.0f}, {260.0f, 34.0f}});
    kit.ShadowedLabel(queue, "Text", {kMiddle, {0.0f, 0.0f}, {260.0f, 34.0f}}, kit.Tr("game.queue"),
                      22.0f, true);
    display.queueLabel = queue.GetComponent<RectTransform>();
    display.buttons.emplace_back(
        &kit.Button<UIButton>(root, "JokerMenuButton", kJokerButtonPlace, kit.Tr("game.jokermenu"),
                              {"OnClickContinue", "OnJokerMenu"}, ButtonStyle::Primary, 23.0f));
    display.buttons.emplace_back(
        &kit.Button<UIButton>(root, "TutorialButton", kTutorialPlace, kit.Tr("game.tutorial"),
                              {"OnClickContinue", "OnTutorial"}, ButtonStyle::Secondary, 21.0f));
    display.buttons.emplace_back(
        &kit.Button<UIButton>(root, "PauseButton", kPausePlace, kit.Tr("game.pause"),
                              {"OnClickBackToMenu", "OnPauseGame"}, ButtonStyle::Secondary, 21.0f));

    // Sits on the root, which is what the clip's paths are counted from and where its events look
    // for the display.
    Animator& animator = root.AddComponent<Animator>();
    animator.AddClip(UIHighscoreGame::GET_JOKER_TRIGGER, JokerClip());
    display.animator = &animator;
    // Each entry joins an object name, a sound name and the display's field that receives the
    // source. The tuple holds a pointer to that field, so the assignment at the end of the loop
    // changes the display itself and not a copy.
    for (const auto& [name, clip, field] :
         {std::tuple{"JokerSound", "joker", &display.jokerSound},
          std::tuple{"JokerCardSound", "jokerCard", &display.jokerCardSound}}) {
        // Each sound gets an object and a source of its own, since a source holds one clip and the
        // second sound may start before the first has faded.
        SceneObject& holder = root.GetScene().CreateObject(name, &root);
        AudioSource& source = holder.AddComponent<AudioSource>();
        source.clip = sounds.Get(clip);
        *field = &source;
    }
}

// ---- Joker menu ------------------------------------------------------------

void JokerCard(const UiKit& kit, SceneObject& grid, UIJokerMenu& menu,
               const ScreenTemplates::JokerOffer& offer, const Place& place, const Sprite& card) {
    Engine& engine = kit.GetEngine();
    auto& button = kit.Button<UIButtonJokerBuilding>(
        grid, "JokerBuildingButton_" + std::to_string(offer.type), place, "",
        {"OnClickContinue", "OnPlaceJokerBuilding"}, ButtonStyle::Primary);
    // Type and price are stored on the button itself, so its click can be handled without knowing
    // where in the menu it stands. The caption above stays empty because the face is filled with
    // picture, name and price below.
    button.blockType = offer.type;
    button.numberJokerCards = offer.price;
    button.enabledIcon =
        engine.GetSprites().LoadSprite(ScreenTemplates::BuildingIconPath(offer.type));
    // Derived from the coloured icon, so a new building picture needs no second file for its
    // disabled look.
    button.diabledIcon = Greyed(button.enabledIcon);

    // Everything visible is attached to the button's face rather than to the button object, like
    // the caption of an ordinary button.
    SceneObject& face = UiKit::FaceOf(button);
    button.icon =
        &Picture(kit, face, "Icon", {kTop, {0.0f, -8.0f}, {80.0f, 80.0f}}, button.enabledIcon);
    // Room for a name on two lines, as a long one takes in a small window.
    kit.Label(face, "Name", {kTop, {0.0f, -88.0f}, {190.0f, 50.0f}},
              kit.Tr("building." + std::to_string(offer.type)), 17.0f, Palette::kInk, true);
    SceneObject& badge = kit.Element(face, "Price", {kBottom, {0.0f, 12.0f}, {92.0f, 34.0f}});
    kit.Image(badge, SpriteShape::RoundedRect, Palette::kBadge, 17.0f);
    button.jokerIcon =
        &Picture(kit, badge, "JokerIcon", {kLeft, {14.0f, 0.0f}, {20.0f, 27.0f}}, card);
    UIText& price = kit.Label(badge, "PriceText", {kRight, {-16.0f, 0.0f}, {44.0f, 30.0f}},
                              std::to_string(offer.price), 22.0f, Palette::kWhite, true);
    price.align = TextAlign::Right;
    // Icon, card symbol and price are handed to the button because their look depends on its
    // state; the name is not, and stays the same.
    button.text = &price;
    menu.buttons.emplace_back(&button);
}

void BuildJokerMenu(const UiKit& kit, SceneObject& root) {
    kit.ScreenRoot(root, ScreenTemplates::kModalLayer);
    UIJokerMenu& menu = root.AddComponent<UIJokerMenu>();
    kit.Dim(root);
    SceneObject& panel = kit.Panel(root, "JokerPanel", {kMiddle, {0.0f, 0.0f}, {720.0f, 600.0f}});
    kit.Label(panel, "Title", {kTop, {0.0f, -24.0f}, {660.0f, 44.0f}}, kit.Tr("jokermenu.title"),
              32.0f, Palette::kInk, true);
    const Sprite card =
        kit.GetEngine().GetSprites().LoadSprite(ScreenTemplates::kJokerCardIconPath);
    const glm::vec2 size{200.0f, 186.0f};
    int index = 0;
    for (const ScreenTemplates::JokerOffer& offer : ScreenTemplates::kJokerOffers) {
        // Fills rows of three from the left. Offer 4 lands in column 1 of row 1, at x = 0 and y =
        // -84 - 202 = -286. The steps of 220 and 202 against a card of 200 x 186 leave gaps of 20
        // and 16. The second row ends at 472 of the panel's 600, so more than six offers would not
        // fit.
        const int column = index % 3;
        const int row = index / 3;
        const Place place{
            kTop, {220.0f * static_cast<float>(column - 1), -84.0f - 202.0f * row}, size};
        JokerCard(kit, panel, menu, offer, place, card);
        ++index;
    }
    UIText& held = kit.Label(panel, "HeldJokers", {kBottomLeft, {30.0f, 40.0f}, {220.0f, 30.0f}},
                             "", 20.0f, Palette::kInk, true);
    held.align = TextAlign::Left;
    menu.heldText = &held;
    if (const Localization* table = kit.Table()) {
        menu.heldLocalizedText = LocalizedString(*table, "jokermenu.held");
    }
    // Added after the cards, so it is the last button in focus order.
    menu.buttons.emplace_back(
        &kit.Button<UIButton>(panel, "JokerCancelButton", {kBottom, {0.0f, 26.0f}, {240.0f, 56.0f}},
                              kit.Tr("jokermenu.back"), {"OnClickBackToMenu", "OnJokerMenuCancel"},
                              ButtonStyle::Secondary));
}

// ---- Game over -------------------------------------------------------------

void BuildGameOver(const UiKit& kit, SceneObject& root) {
    kit.ScreenRoot(root, ScreenTemplates::kModalLayer);
    UIGameOver& screen = root.AddComponent<UIGameOver>();
    SceneObject& panel =
        kit.Panel(root, "GameOverPanel", {kMiddle, {0.0f, 0.0f}, {560.0f, 420.0f}});
    kit.Label(panel, "Title", {kTop, {0.0f, -28.0f}, {500.0f, 50.0f}}, kit.Tr("gameover.title"),
              40.0f, Palette::kInk, true);
    kit.Label(panel, "PopulationLabel", {kTop, {0.0f, -100.0f}, {500.0f, 26.0f}},
              kit.Tr("gameover.population"), 20.0f, Palette::kInkSoft);
    screen.population = &kit.Label(panel, "Population", {kTop, {0.0f, -130.0f}, {500.0f, 80.0f}},
                                   "0", 66.0f, Palette::kInk, true);
    // This line and the next start empty and hold their space, so the panel does not shift whether
    // or not there is a record or a place to report.
    screen.recordText = &kit.Label(panel, "RecordText", {kTop, {0.0f, -224.0f}, {500.0f, 30.0f}},
                                   "", 22.0f, Palette::kAccent, true);
    screen.placeText = &kit.Label(panel, "PlaceText", {kTop, {0.0f, -258.0f}, {500.0f, 28.0f}}, "",
                                  20.0f, Palette::kInkSoft, true);
    if (const Localization* table = kit.Table()) {
        screen.newRecordLocalizedText = LocalizedString(*table, "gameover.newrecord");
        // Shares its key with the main menu's record line, so a change of wording shows up in both
        // places.
        screen.recordLocalizedText = LocalizedString(*table, "mainmenu.record.value");
        // Bound to the table without a key; the key has to be chosen when the text is needed.
        screen.placeStrings = LocalizedString(*table);
    }
    screen.buttons.emplace_back(&kit.Button<UIButton>(
        panel, "GameOverContinueButton", {kBottom, {0.0f, 32.0f}, {300.0f, 62.0f}},
        kit.Tr("gameover.continue"), {"OnClickBackToMenu", "OnHighscoreGameFinished"}));
}

// ---- Options ---------------------------------------------------------------

// The label of each option's row, in the order the rows are shown.
constexpr std::pair<const char*, const char*> kOptionRows[] = {
    {GameOptions::VOLUME, "options.volume"},
    {GameOptions::AMBIENCE_VOLUME, "options.ambience"},
    {GameOptions::REDUCED_MOTION, "options.reducedmotion"},
    {GameOptions::ANIMATION_SPEED, "options.animationspeed"},
    {GameOptions::INTERFACE_SCALE, "options.scale"},
    {GameOptions::FULLSCREEN, "options.fullscreen"},
    {GameOptions::PAUSE_ON_FOCUS_LOSS, "options.pausefocus"},
    {GameOptions::GRAPHICS_QUALITY, "options.quality"},
    {GameOptions::LANGUAGE, "options.language"},
};

// One row: the name on the left, the value on the right; a number also
// gets a track under its value that fills up to it.
UIOptionControl& OptionRow(const UiKit& kit, SceneObject& panel, const char* key, const char* label,
                           bool isNumber, const Place& place) {
    // Built as a button so that a row takes part in focus and clicks like the others. Its caption
    // is empty, since name and value are separate labels with their own alignment.
    auto& control = kit.Button<UIOptionControl>(panel, std::string("Option_") + key, place, "",
                                                {"OnClickSound"}, ButtonStyle::Quiet);
    control.optionKey = key;
    SceneObject& face = UiKit::FaceOf(control);
    kit.Label(face, "Label", {kLeft, {20.0f, 0.0f}, {300.0f, 30.0f}}, kit.Tr(label), 21.0f,
              Palette::kInk)
        .align = TextAlign::Left;
    const float valueWidth = 240.0f;
    // A number's value is raised by 7 to make room for the track: the text then covers -7 to 21
    // about the row's middle and the track -17 to -9. Other values stay centred.
    UIText& value =
        kit.Label(face, "Value", {kRight, {-20.0f, isNumber ? 7.0f : 0.0f}, {valueWidth, 28.0f}},
                  "", 21.0f, Palette::kInk, true);
    value.align = TextAlign::Right;
    control.valueText = &value;
    if (isNumber) {
        // One place for both track and fill, so the filled part lies exactly on the track.
        const Place track{kRight, {-20.0f, -13.0f}, {valueWidth, 8.0f}};
        SceneObject& trackObject = kit.Element(face, "Track", track);
        kit.Image(trackObject, SpriteShape::RoundedRect, Palette::kGaugeTrack, 4.0f);
        control.track = trackObject.GetComponent<RectTransform>();
        UIImage& fill = kit.Image(kit.Element(face, "Fill", track), SpriteShape::RoundedRect,
                                  Palette::kGauge, 4.0f);
        fill.fillMethod = FillMethod::Horizontal;
        control.fill = &fill;
    }
    if (const Localization* table = kit.Table()) {
        control.valueStrings = LocalizedString(*table);
    }
    // Comparing through string_view looks at the characters and not at the address of the key.
    // Only the language row gets this further event, raised when its value changes.
    if (std::string_view(key) == GameOptions::LANGUAGE) {
        control.changeEvents.push_back(
            GameEvents::Wire(kit.GetEngine().GetAssets(), "OnOptionsLanguage"));
    }
    return control;
}

void BuildOptions(const UiKit& kit, SceneObject& root) {
    kit.ScreenRoot(root, ScreenTemplates::kModalLayer);
    UIOptions& screen = root.AddComponent<UIOptions>();
    kit.Dim(root);
    constexpr float kRowHeight = 48.0f;
    constexpr float kRowStep = 52.0f;
    // The panel's height follows the number of rows, so adding one to kOptionRows needs no other
    // change here. Nine rows give 86 + 52 * 9 + 84 = 638; the last row ends at 550 and the back
    // button begins at 560. A much longer list would outgrow the screen.
    const auto rows = static_cast<float>(std::size(kOptionRows));
    const float height = 86.0f + kRowStep * rows + 84.0f;
    SceneObject& panel = kit.Panel(root, "OptionsPanel", {kMiddle, {0.0f, 0.0f}, {680.0f, height}});
    kit.Label(panel, "Title", {kTop, {0.0f, -22.0f}, {620.0f, 44.0f}}, kit.Tr("options.title"),
              32.0f, Palette::kInk, true);
    int row = 0;
    for (const auto& [key, label] : kOptionRows) {
        // These three get a track and a fill; a new option with a numeric range has to be named
        // here to have them too.
        const bool isNumber = std::string_view(key) == GameOptions::VOLUME ||
                              std::string_view(key) == GameOptions::AMBIENCE_VOLUME ||
                              std::string_view(key) == GameOptions::INTERFACE_SCALE;
        const Place place{
            kTop, {0.0f, -86.0f - kRowStep * static_cast<float>(row)}, {620.0f, kRowHeight}};
        screen.buttons.emplace_back(&OptionRow(kit, panel, key, label, isNumber, place));
        ++row;
    }
    screen.buttons.emplace_back(&kit.Button<UIButton>(
        panel, "OptionsBackButton", {kBottom, {0.0f, 22.0f}, {240.0f, 56.0f}},
        kit.Tr("options.back"), {"OnClickBackToMenu", "OnOptionsBack"}, ButtonStyle::Secondary));
}

// ---- Scores ----------------------------------------------------------------

void BuildScores(const UiKit& kit, SceneObject& root) {
    kit.ScreenRoot(root, ScreenTemplates::kModalLayer);
    UIScores& screen = root.AddComponent<UIScores>();
    kit.Dim(root);
    SceneObject& panel = kit.Panel(root, "ScoresPanel", {kMiddle, {0.0f, 0.0f}, {980.0f, 640.0f}});
    kit.Label(panel, "Title", {kTop, {0.0f, -22.0f}, {900.0f, 44.0f}}, kit.Tr("scores.title"),
              32.0f, Palette::kInk, true);
    // Column centres and widths, the place first and the date last.
    constexpr std::array<float, UIScores::COLUMNS> kX{-420.0f, -300.0f, -130.0f, 30.0f,
                                                      130.0f,  255.0f,  400.0f};
    // Centre and width together must keep the columns apart. Column 1 covers -370 to -230 and
    // column 2 goes on from -230 to -30; columns 4, 5 and 6 likewise touch at 180 and 330.
    // Widening one means moving its neighbours, and the last already ends at 470 of the panel's
    // 490.
    constexpr std::array<float, UIScores::COLUMNS> kWidth{60.0f,  140.0f, 200.0f, 90.0f,
                                                          100.0f, 150.0f, 140.0f};
    // Same order as the positions above and as the cells below, all of which are indexed by
    // column.
    const std::array<std::string, UIScores::COLUMNS> headers{"#",
                                                             kit.Tr("mainmenu.record.population"),
                                                             kit.Tr("mainmenu.record.building"),
                                                             kit.Tr("scores.turns"),
                                                             kit.Tr("scores.merges"),
                                                             kit.Tr("scores.chain"),
                                                             kit.Tr("mainmenu.record.date")};
    for (std::size_t column = 0; column < UIScores::COLUMNS; ++column) {
        kit.Label(panel, "Header_" + std::to_string(column),
                  // Two lines' room: a long header wraps rather than shrinks below 12 px.
                  {kTop, {kX[column], -86.0f}, {kWidth[column], 48.0f}}, headers[column], 16.0f,
                  Palette::kInkSoft, true);
    }
    for (std::size_t line = 0; line < ScoreHistory::kLength; ++line) {
        for (std::size_t column = 0; column < UIScores::COLUMNS; ++column) {
            screen.cells.emplace_back(
                &kit.Label(panel, "Cell_" + std::to_string(line) + "_" + std::to_string(column),
                           {kTop,
                            {kX[column], -122.0f - 38.0f * static_cast<float>(line)},
                            {kWidth[column], 30.0f}},
                           "", 20.0f, Palette::kInk, column <= 1));
        }
    }
    // Shares its area with the score lines, so it may have text only while these are blank.
    screen.emptyText = &kit.Label(panel, "EmptyText", {kTop, {0.0f, -200.0f}, {800.0f, 30.0f}}, "",
                                  22.0f, Palette::kInkSoft);
    screen.totalsText = &kit.Label(panel, "TotalsText", {kBottom, {0.0f, 96.0f}, {900.0f, 26.0f}},
                                   "", 19.0f, Palette::kInkSoft);
    if (const Localization* table = kit.Table()) {
        screen.strings = LocalizedString(*table);
    }
    screen.buttons.emplace_back(&kit.Button<UIButton>(
        panel, "ScoresBackButton", {kBottom, {0.0f, 22.0f}, {240.0f, 56.0f}},
        kit.Tr("options.back"), {"OnClickBackToMenu", "OnScoresBack"}, ButtonStyle::Secondary));
}

// ---- Tutorial --------------------------------------------------------------

void BuildTutorialHint(const UiKit& kit, SceneObject& root) {
    kit.ScreenRoot(root, ScreenTemplates::kModalLayer);
    UITutorialHint& hint = root.AddComponent<UITutorialHint>();
    SceneObject& panel = kit.Panel(root, "HintPanel", {kMiddle, {0.0f, 0.0f}, {540.0f, 300.0f}});
    kit.Label(panel, "Title", {kTop, {0.0f, -28.0f}, {480.0f, 44.0f}},
              kit.Tr("tutorial.hint.title"), 34.0f, Palette::kInk, true);
    kit.Label(panel, "Text", {kTop, {0.0f, -82.0f}, {480.0f, 80.0f}}, kit.Tr("tutorial.hint.text"),
              22.0f, Palette::kInk);
    // Yes comes first in the list and on the left, so it is also first in focus order.
    hint.buttons.emplace_back(&kit.Button<UIButton>(
        panel, "HintYesButton", {kBottom, {-122.0f, 30.0f}, {224.0f, 60.0f}},
        kit.Tr("tutorial.hint.yes"), {"OnClickContinue", "OnTutorialHintYes"}));
    hint.buttons.emplace_back(
        &kit.Button<UIButton>(panel, "HintNoButton", {kBottom, {122.0f, 30.0f}, {224.0f, 60.0f}},
                              kit.Tr("tutorial.hint.no"), {"OnClickBackToMenu", "OnTutorialHintNo"},
                              ButtonStyle::Secondary));
}

// ---- Key help and About ---------------------------------------------------

// One line of the key help: the keys on the left, what they do on the right.
struct HelpRow {
    const char* keys;  // as printed on the keys, or a localization key "help..."
    const char* what;  // localization key
};

// Key names printed alike on every keyboard stand here literally; an entry that begins with
// "help." is translated instead. The order here is the order on screen.
constexpr HelpRow kKeyboardRows[] = {
    {"\u2191 \u2193 \u2190 \u2192  W A S D", "help.move"},
    {"Tab / Shift+Tab", "help.tab"},
    {"Enter / Space", "help.press"},
    {"help.mouse", "help.click"},
    {"Escape", "help.escape"},
    {"F1 / ?", "help.help"},
    {"Ctrl+N", "help.newgame"},
    {"F11", "help.fullscreen"},
    {"Ctrl+Q", "help.quit"},
};

constexpr HelpRow kGamepadRows[] = {
    {"help.dpad", "help.move"}, {"A", "help.press"},          {"B", "help.back"},
    {"Start", "help.pause"},    {"View / Back", "help.help"},
};

// N is deduced from the table, so the two lists may differ in length and a new row needs no
// counter. Height is the limit: the ninth keyboard row ends at 92 + 22 + 352 + 40 = 506 below the
// panel's top, just where the close button begins (590 - 26 - 58).
template <std::size_t N>
SceneObject& HelpRows(const UiKit& kit, SceneObject& panel, const char* name,
                      const HelpRow (&rows)[N]) {
    SceneObject& list = kit.Element(panel, name, {kTop, {0.0f, -92.0f}, {940.0f, 400.0f}});
    for (std::size_t i = 0; i < N; ++i) {
        const float y = -22.0f - 44.0f * static_cast<float>(i);
        const std::string row = std::to_string(i);
        // The keys cover -460 to -140 and are aligned right, the explanations cover -120 to 460
        // and are aligned left, so both run up to the same narrow gap whatever their length.
        kit.Label(list, "Keys_" + row, {kTop, {-300.0f, y}, {320.0f, 40.0f}},
                  std::string_view(rows[i].keys).starts_with("help.") ? kit.Tr(rows[i].keys)
                                                                      : rows[i].keys,
                  22.0f, Palette::kInk, true)
            .align = TextAlign::Right;
        kit.Label(list, "What_" + row, {kTop, {170.0f, y}, {580.0f, 40.0f}}, kit.Tr(rows[i].what),
                  22.0f, Palette::kInk)
            .align = TextAlign::Left;
    }
    return list;
}

void BuildHelp(const UiKit& kit, SceneObject& root) {
    kit.ScreenRoot(root, ScreenTemplates::kModalLayer);
    UIHelp& help = root.AddComponent<UIHelp>();
    kit.Dim(root);
    SceneObject& panel = kit.Panel(root, "HelpPanel", {kMiddle, {0.0f, 0.0f}, {1020.0f, 590.0f}});
    kit.Label(panel, "Title", {kTop, {0.0f, -24.0f}, {600.0f, 44.0f}}, kit.Tr("help.title"), 34.0f,
              Palette::kInk, true);
    // Both lists lie on the same area of the panel, so no more than one may be visible at a time.
    // The screen receives both and can change between them without building anything.
    help.keyboardRows = &HelpRows(kit, panel, "KeyboardRows", kKeyboardRows);
    help.gamepadRows = &HelpRows(kit, panel, "GamepadRows", kGamepadRows);
    help.buttons.emplace_back(&kit.Button<UIButton>(
        panel, "HelpCloseButton", {kBottom, {0.0f, 26.0f}, {240.0f, 58.0f}}, kit.Tr("help.close"),
        {"OnClickBackToMenu", "OnHelpClose"}, ButtonStyle::Secondary));
}

// Every library the game links, and the typeface it draws its texts in.
constexpr const char* kCredits[] = {
    "SDL2 \u00b7 libepoxy \u00b7 GLM \u00b7 stb \u00b7 OpenAL Soft",
    "Bullet Physics \u00b7 SQLite \u00b7 libcurl \u00b7 nlohmann-json \u00b7 fontconfig",
};

void BuildAbout(const UiKit& kit, SceneObject& root) {
    kit.ScreenRoot(root, ScreenTemplates::kModalLayer);
    UIAbout& about = root.AddComponent<UIAbout>();
    kit.Dim(root);
    SceneObject& panel = kit.Panel(root, "AboutPanel", {kMiddle, {0.0f, 0.0f}, {940.0f, 580.0f}});
    kit.Label(panel, "Title", {kTop, {0.0f, -24.0f}, {600.0f, 48.0f}}, kit.Tr("mainmenu.title"),
              40.0f, Palette::kInk, true);
    const glm::vec2 line{880.0f, 34.0f};
    // Kept by the screen, as are the two file lines further down, because their texts are
    // completed later; the other lines here stay as they are built.
    about.versionText = &kit.Label(panel, "Version", {kTop, {0.0f, -80.0f}, line},
                                   kit.Tr("about.version"), 22.0f, Palette::kInk);
    kit.Label(panel, "Licence", {kTop, {0.0f, -114.0f}, line}, kit.Tr("about.licence"), 20.0f,
              Palette::kInkSoft);
    kit.Label(panel, "CreditsTitle", {kTop, {0.0f, -166.0f}, line}, kit.Tr("about.madewith"), 22.0f,
              Palette::kInk, true);
    // Everything below the credits hangs on this running height. Two lines bring it from -202 to
    // -266 for the typeface, which puts the last line at -386, ending at 420. The back button
    // begins at 496, so two more credit lines of 32 would still fit.
    float y = -202.0f;
    int number = 0;
    for (const char* credit : kCredits) {
        kit.Label(panel, "Credits_" + std::to_string(number++), {kTop, {0.0f, y}, line}, credit,
                  20.0f, Palette::kInk);
        y -= 32.0f;
    }
    kit.Label(panel, "Font", {kTop, {0.0f, y}, line}, kit.Tr("about.font"), 20.0f, Palette::kInk);
    kit.Label(panel, "WhereTitle", {kTop, {0.0f, y - 52.0f}, line}, kit.Tr("about.where"), 22.0f,
              Palette::kInk, true);
    about.saveFileText = &kit.Label(panel, "SaveFile", {kTop, {0.0f, y - 88.0f}, line},
                                    kit.Tr("about.saves"), 18.0f, Palette::kInkSoft);
    about.settingsFileText = &kit.Label(panel, "SettingsFile", {kTop, {0.0f, y - 120.0f}, line},
                                        kit.Tr("about.settings"), 18.0f, Palette::kInkSoft);
    about.buttons.emplace_back(&kit.Button<UIButton>(
        panel, "AboutBackButton", {kBottom, {0.0f, 26.0f}, {240.0f, 58.0f}}, kit.Tr("about.back"),
        {"OnClickBackToMenu", "OnAboutClose"}, ButtonStyle::Secondary));
}

void TutorialPage(const UiKit& kit, SceneObject& panel, UITutorial& tutorial, int number) {
    // `number` counts from 1. All pages have the same place and lie on top of one another, so the
    // tutorial must keep just one of them active.
    SceneObject& page = kit.Element(panel, "Page_" + std::to_string(number),
                                    {kTop, {0.0f, -70.0f}, {860.0f, 426.0f}});
    const glm::vec2 frame{static_cast<float>(TutorialPages::kFrameWidth),
                          static_cast<float>(TutorialPages::kFrameHeight)};
    // The backdrop is 20 larger than the picture, and the picture starts 10 lower, which gives an
    // even border of 10 on all sides.
    kit.Image(kit.Element(page, "Backdrop", {kTop, {0.0f, 0.0f}, frame + glm::vec2(20.0f)}),
              SpriteShape::RoundedRect, kFrameBackdrop, 18.0f);
    // The first frame is there from the start, packed until its page is
    // shown; the others arrive in the background.
    const std::string first = SpriteAnimator::FramePath(number, 0);
    UIImage& image = Picture(kit, page, "Animation", {kTop, {0.0f, -10.0f}, frame},
                             kit.GetEngine().GetSprites().LoadPackedSprite(first));
    SpriteAnimator& animator = image.GetSceneObject().AddComponent<SpriteAnimator>();
    animator.image = &image;
    animator.pageNumber = number;
    // Pages count from 1 but the table from 0. Frames count from 0 as well, which is why the first
    // picture above is frame 0 of page `number`.
    animator.length = TutorialPages::kFrames[static_cast<std::size_t>(number - 1)];
    kit.Label(page, "Caption", {kBottom, {0.0f, 0.0f}, {820.0f, 84.0f}},
              kit.Tr(TutorialPages::CaptionKey(number)), 22.0f, Palette::kInk);
    // Page and animator are appended together, so the same index finds both; page 3 is entry 2 in
    // either list.
    tutorial.pages.emplace_back(&page);
    tutorial.spriteAnimators.emplace_back(&animator);
}

void BuildTutorial(const UiKit& kit, SceneObject& root) {
    kit.ScreenRoot(root, ScreenTemplates::kModalLayer);
    UITutorial& tutorial = root.AddComponent<UITutorial>();
    // These are the events that the Back and Next buttons below raise, so turning a page reaches
    // the screen as an event like one from anywhere else.
    tutorial.listeningEvents =
        GameEvents::List(kit.GetEngine().GetAssets(), {"OnTutorialNext", "OnTutorialPrevious"});
    kit.Dim(root);
    SceneObject& panel =
        kit.Panel(root, "TutorialPanel", {kMiddle, {0.0f, 0.0f}, {880.0f, 660.0f}});
    kit.Label(panel, "Title", {kTop, {0.0f, -20.0f}, {560.0f, 42.0f}}, kit.Tr("game.tutorial"),
              32.0f, Palette::kInk, true);
    for (int number = 1; number <= TutorialPages::kCount; ++number) {
        TutorialPage(kit, panel, tutorial, number);
    }

    constexpr float kSpacing = 24.0f;
    // The row of dots is 24 * (count - 1) + 12 wide, which leaves 12 of the pill free at each end.
    const float width = kSpacing * TutorialPages::kCount + 12.0f;
    SceneObject& dots =
        kit.Element(panel, "PageIndicator", {kBottom, {0.0f, 132.0f}, {width, 26.0f}});
    kit.Image(dots, SpriteShape::RoundedRect, kIndicatorPill, 13.0f);
    for (int i = 0; i < TutorialPages::kCount; ++i) {
        // Spreads the dots evenly about the pill's middle. Four pages would give -36, -12, 12 and
        // 36; the subtraction is done in floats, so an even number of pages keeps its half step.
        const float x = kSpacing * (static_cast<float>(i) - 0.5f * (TutorialPages::kCount - 1));
        // Appended in page order, so dot i belongs to entry i of `pages`.
        tutorial.pageIndicator.emplace_back(&kit.Image(
            kit.Element(dots, "Dot_" + std::to_string(i), {kMiddle, {x, 0.0f}, {12.0f, 12.0f}}),
            SpriteShape::Disc, Palette::kWhite));
    }

    tutorial.buttons.emplace_back(&kit.Button<UIButton>(
        panel, "TutorialBackButton", {kBottomLeft, {28.0f, 26.0f}, {200.0f, 56.0f}},
        kit.Tr("tutorial.back"), {"OnClickContinue", "OnTutorialPrevious"},
        ButtonStyle::Secondary));
    tutorial.buttons.emplace_back(&kit.Button<UIButton>(
        panel, "TutorialNextButton", {kBottomRight, {-28.0f, 26.0f}, {200.0f, 56.0f}},
        kit.Tr("tutorial.next"), {"OnClickContinue", "OnTutorialNext"}));
    // Stands in the top corner but is last in the list, so focus passes Back and Next before it
    // gets here.
    tutorial.buttons.emplace_back(&kit.Button<UIButton>(
        panel, "TutorialCloseButton", {kTopRight, {-22.0f, -22.0f}, {150.0f, 46.0f}},
        kit.Tr("tutorial.close"), {"OnClickBackToMenu", "OnTutorialClose"}, ButtonStyle::Quiet,
        20.0f));
}

}  // namespace

void ScreenTemplates::Register(Engine& engine) {
    Templates& templates = engine.GetTemplates();
    // Shared by the builders; lives as long as the templates that use it.
    auto kit = std::make_shared<UiKit>(engine);
    auto sounds = std::make_shared<SoundBank>(engine.GetConsole());
    // The names must be those BuildHighscoreGame asks for with Get. Starting here gives the work a
    // head start on the first time that screen is built.
    sounds->SynthesiseAhead({"joker", "jokerCard"});
    templates.Register(UI::kClassName, [&engine](SceneObject& root) { BuildUi(engine, root); });
    templates.Register(AdditionalScore::kClassName,
                       [kit](SceneObject& root) { BuildAdditionalScore(*kit, root); });
    templates.Register(UIMainMenu::kClassName,
                       [kit](SceneObject& root) { BuildMainMenu(*kit, root); });
    templates.Register(UINewGameQuestion::kClassName,
                       [kit](SceneObject& root) { BuildNewGameQuestion(*kit, root); });
    // The one builder that needs the sound bank, and so the one that keeps it alive.
    templates.Register(UIHighscoreGame::kClassName, [kit, sounds](SceneObject& root) {
        BuildHighscoreGame(*kit, root, *sounds);
    });
    templates.Register(UIJokerMenu::kClassName,
                       [kit](SceneObject& root) { BuildJokerMenu(*kit, root); });
    templates.Register(UIGameOver::kClassName,
                       [kit](SceneObject& root) { BuildGameOver(*kit, root); });
    templates.Register(UITutorialHint::kClassName,
                       [kit](SceneObject& root) { BuildTutorialHint(*kit, root); });
    templates.Register(UITutorial::kClassName,
                       [kit](SceneObject& root) { BuildTutorial(*kit, root); });
    templates.Register(UIHelp::kClassName, [kit](SceneObject& root) { BuildHelp(*kit, root); });
    templates.Register(UIAbout::kClassName, [kit](SceneObject& root) { BuildAbout(*kit, root); });
    templates.Register(UIOptions::kClassName,
                       [kit](SceneObject& root) { BuildOptions(*kit, root); });
    templates.Register(UIScores::kClassName, [kit](SceneObject& root) { BuildScores(*kit, root); });
}

void ScreenTemplates::ForgetBuiltScreens(Engine& engine) {
    Templates& templates = engine.GetTemplates();
    // The entries are the class names used as keys in Register; a path that differs from its key
    // would not find the template.
    for (const char* path :
         {UIMainMenu::kClassName, UIHighscoreGame::kClassName, UIJokerMenu::kClassName,
          UIGameOver::kClassName, UITutorialHint::kClassName, UITutorial::kClassName,
          UIOptions::kClassName, UIScores::kClassName}) {
        templates.Forget(path);
    }
}

}  // namespace pz
