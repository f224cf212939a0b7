// The screens as content: their texts fit in every language, the running
// game's buttons stay clear of the board at any window shape, and every
// button is set up under the name the scripts click it by.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "UiFixture.h"
#include "app/GameFacts.h"
#include "board/Grid.h"
#include "content/Models.h"
#include "core/GameOptions.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Templates.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiSystem.h"
#include "support/ParamName.h"
#include "ui/UIAbout.h"
#include "ui/UIButton.h"
#include "ui/UIGameOver.h"
#include "ui/UIHelp.h"
#include "ui/UIHighscoreGame.h"
#include "ui/UIJokerMenu.h"
#include "ui/UIMainMenu.h"
#include "ui/UIOptionControl.h"
#include "ui/UIOptions.h"
#include "ui/UIScores.h"
#include "ui/UITutorial.h"
#include "ui/UITutorialHint.h"

namespace pz::test {
namespace {

// Appends the components of the object and then those of its children, depth first, without
// clearing the list. Inactive objects are included, so a caller that wants only visible ones must
// filter.
template <class T>
void CollectAll(SceneObject& object, std::vector<T*>& out) {
    for (T* found : object.GetComponents<T>()) {
        out.push_back(found);
    }
    for (const auto& child : object.Children()) {
        CollectAll(*child, out);
    }
}

// Every screen of the game at once (they never are in play, but each lays
// out on its own canvas), faded in, the main menu's record panel grown.
// The options are the player's, found through the context as the game does.
void ShowEveryScreen(UiFixture& f, GameOptions& options) {
    // Has to come before the options screen is shown, since that screen looks the options up.
    f.t.engine.Context().Provide<GameOptions>(options);
    // None of these calls waits for its fade, so all the fades run side by side and one stretch of
    // time at the end covers them.
    f.Run(f.ui->Show<UIMainMenu>(0.0f));
    f.Run(f.ui->Show<UIOptions>(0.0f));
    f.Run(f.ui->Show<UIScores>(0.0f));
    f.Run(f.ui->Show<UIHighscoreGame>(0.0f));
    f.Run(f.ui->Show<UIJokerMenu>(0.0f));
    f.Run(f.ui->Show<UIGameOver>(0.0f));
    f.Run(f.ui->Show<UITutorialHint>(0.0f));
    f.Run(f.ui->Show<UITutorial>(0.0f));
    f.Run(f.ui->Show<UIHelp>(0.0f));
    f.Run(f.ui->Show<UIAbout>(0.0f));
    f.t.Seconds(1.1);
}

class TextsFit : public ::testing::TestWithParam<std::string> {};

// Puts extreme values into the game's data first, shows every screen, and then measures in two
// passes: each value an option row can take, and then each text as it stands. The font measures at
// the text's own size in canvas units, so the result does not depend on the window.
TEST_P(TextsFit, EveryTextFitsItsBoxWithTheLongestValuesItWillShow) {
    UiFixture f(TestEngine::DefaultOptions(), GetParam());
    // The longest numbers and lines the screens write at run time.
    f.data->populationScore = 9999999;
    f.data->currentJokerCards = 99;
    // Lower than the population above, so the running game beats the record.
    GameState::SaveHighscoreValue(8888888);
    // A full list of the best cities with the widest numbers and names.
    for (int i = 0; i < 10; ++i) {
        // Taking i away gives ten different populations, 9999999 down to 9999990, that are all
        // seven digits wide.
        GameState::RecordFinishedGame({9999999 - i, 6, 99999, 99999, 999, 4102444800}, 0);
    }
    GameState::RecordFinishedGame({1, 0, 1, 0, 0, 0}, 359999999);  // 99999 h 59 min
    GameOptions options(nullptr, f.t.console, {"de", "en", "fr"});
    ShowEveryScreen(f, options);
    f.Listed<UIHighscoreGame>()->jokerCardsDisplayText->SetText("99");
    f.Listed<UIGameOver>()->population->SetText("9999999");  // where its count ends
    for (UITutorial* tutorial : {f.Listed<UITutorial>()}) {
        for (const Ref<SceneObject>& page : tutorial->pages) {
            page->SetActive(true);  // measure every page's caption
        }
    }
    Font font(f.t.console, GameFacts::Fonts());
    ASSERT_TRUE(font.IsLoaded());
    // Every value an option row can show, in its box.
    std::vector<UIOptionControl*> rows;
    CollectAll(f.ui->GetSceneObject(), rows);
    // Each option must have its row; a new option without one fails here.
    EXPECT_EQ(rows.size(), options.Options().size());
    for (UIOptionControl* row : rows) {
        const GameOptions::Option* option = options.Find(row->optionKey);
        ASSERT_NE(option, nullptr) << row->optionKey;
        std::vector<std::string> values = option->choices;
        if (option->IsNumber()) {
            // A number has no list of choices, so only its highest value is tried, as the one with
            // the most digits.
            values = {std::to_string(option->highest)};
        }
        for (const std::string& value : values) {
            // The value goes through the real option and the row's own Refresh, so what is
            // measured is the text a player would read, not the stored value.
            ASSERT_TRUE(options.Set(row->optionKey, value));
            row->Refresh();
            const UIText& shown = *row->valueText;
            const glm::vec2 size = font.Measure(shown.text, shown.fontSize, shown.bold);
            // Only the width matters here. The height is covered by the pass over all texts below,
            // which also sees the last value each row was left with.
            EXPECT_LE(size.x, shown.GetSceneObject().GetComponent<RectTransform>()->RectSize().x)
                << '"' << shown.text << "\" for " << row->optionKey;
        }
    }
    std::vector<UIText*> texts;
    CollectAll(f.ui->GetSceneObject(), texts);
    int measured = 0;
    for (const UIText* text : texts) {
        // Texts that are empty at this moment have nothing to measure and do not count.
        if (text->text.empty()) {
            continue;
        }
        const RectTransform* rect = text->GetSceneObject().GetComponent<RectTransform>();
        ASSERT_NE(rect, nullptr) << text->text;
        const glm::vec2 box = rect->RectSize();
        const glm::vec2 size = font.Measure(text->text, text->fontSize, text->bold);
        EXPECT_LE(size.x, box.x) << '"' << text->text << "\" in " << text->GetSceneObject().Name();
        // Allows a quarter of the font size above the box height: a text of size 40 may be 10
        // units taller than its box. The width gets no such room.
        EXPECT_LE(size.y, box.y + 0.25f * text->fontSize)
            << '"' << text->text << "\" in " << text->GetSceneObject().Name();
        ++measured;
    }
    // Without this the test would also pass if the walk found hardly any texts.
    EXPECT_GT(measured, 40);
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsFit, ::testing::Values("en", "de", "fr"));

// A window size of this file's own, so that it prints as "1280x720": a
// printer for glm::ivec2 itself would lose to the byte dump that other files'
// instantiations for the same type bring along.
struct WindowSize : glm::ivec2 {
    // Explicit, so that a plain glm::ivec2 does not turn into a WindowSize unnoticed.
    explicit WindowSize(glm::ivec2 size) : glm::ivec2(size) {}
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WindowSize.
void PrintTo(const WindowSize& size, std::ostream* os) {
    *os << size.x << 'x' << size.y;
}

// The board and the pier of the running game under the game's own camera
// rig, in a window of the given size, at the smallest, the usual and the
// largest interface the options offer.
class BoardClearance : public ::testing::TestWithParam<std::tuple<WindowSize, float>> {
  protected:
    static EngineOptions Window(glm::ivec2 size) {
        EngineOptions options = TestEngine::DefaultOptions();
        options.viewportWidth = size.x;
        options.viewportHeight = size.y;
        return options;
    }
};

// Compares interface and scene in both directions. For the tiles, points on each panel and button
// are sent into the scene as rays; for the pier, points in the scene are projected onto the window
// and looked up in each rectangle. The interface scale is set before the display is shown, and the
// camera and tiles exist by then too.
TEST_P(BoardClearance, NothingOfTheRunningGameLiesOverATileOrThePier) {
    const auto [window, interfaceScale] = GetParam();
    UiFixture f(Window(window));
    f.t.engine.GetUi().SetInterfaceScale(interfaceScale);
    Templates& templates = f.t.engine.GetTemplates();
    f.t.GetScene().Instantiate(templates.Get("IsometricCamera"), nullptr, false);
    for (int x = 0; x < 5; ++x) {
        for (int z = 0; z < 5; ++z) {
            SceneObject& tile = f.t.GetScene().Instantiate(templates.Get("Tile"), nullptr, false);
            // Lowered by kTileTop, so that the height kTileTop of each tile comes to lie at zero.
            tile.GetTransform().SetLocalPosition(
                {static_cast<float>(x), -models::kTileTop, static_cast<float>(z)});
        }
    }
    const UIHighscoreGame* display = f.ShowNow<UIHighscoreGame>();
    ASSERT_NE(display, nullptr);
    const Camera* camera = Camera::Main(f.t.GetScene());
    ASSERT_NE(camera, nullptr);
    const Physics& physics = f.t.engine.GetPhysics();
    // True when the ray from the camera through a window point meets something on the tile layer.
    // Other layers are left out, so nothing but a tile can give a hit.
    auto hitsTile = [&](glm::vec2 point) {
        const Ray ray = camera->ScreenPointToRay(point);
        return physics.Raycast(ray.origin, ray.direction, Grid::TILE_LAYER).has_value();
    };
    const glm::vec2 middle(window.x * 0.5f, window.y * 0.5f);
    // The checks below all expect a miss, so a camera or board set up wrongly would satisfy them;
    // this shows that a hit is possible at all.
    ASSERT_TRUE(hitsTile(middle)) << "the board lies in the middle of the window";
    // The pier's top and the lower part of the buildings waiting on it.
    std::vector<glm::vec2> pier;
    for (float x : {-0.5f, 0.0f, 0.5f}) {
        // Steps of 0.25 are exact in binary, so the end value is reached and not lost to rounding.
        // A queue of length L gives 4L + 1 depths, each at three places across the pier and at two
        // heights.
        for (float z = 0.5f; z <= Grid::QUEUE_LENGTH + 0.5f; z += 0.25f) {
            for (float y : {models::kQueuePlatformTop, Grid::QUEUE_Y + 0.3f}) {
                pier.emplace_back(camera->WorldToScreenPoint({Grid::QUEUE_X + x, y, z}));
            }
        }
    }

    // What takes the pointer: the panels and the buttons.
    std::vector<UIImage*> images;
    CollectAll(f.ui->GetSceneObject(), images);
    std::vector<const UIImage*> blocks;
    for (const UIImage* image : images) {
        // Pictures that are only drawn, and those of switched-off objects, may overlap the board.
        if (image->raycastTarget && image->GetSceneObject().ActiveInHierarchy()) {
            blocks.push_back(image);
        }
    }
    // A fixed number, so a new panel or button on the running game's display has to be counted
    // here. It also keeps the loop below from running over nothing.
    ASSERT_EQ(blocks.size(), 5u) << "two panels and three buttons";
    for (const UIImage* block : blocks) {
        const Rect rect = block->GetSceneObject().GetComponent<RectTransform>()->ScreenRect();
        const std::string name = block->GetSceneObject().Name();
        // Eight steps make nine points a side and 81 in all, with the edges and corners included.
        constexpr int kSteps = 8;
        for (int i = 0; i <= kSteps; ++i) {
            for (int j = 0; j <= kSteps; ++j) {
                // i and j run from 0 to 8, so 0 is the near edge, 4 the middle and 8 the far edge
                // of the rectangle.
                const glm::vec2 point = rect.position + rect.size * glm::vec2(i, j) / float(kSteps);
                EXPECT_FALSE(hitsTile(point))
                    << name << " covers a tile at " << point.x << ", " << point.y;
            }
        }
        for (const glm::vec2& point : pier) {
            EXPECT_FALSE(rect.Contains(point))
                << name << " covers the pier at " << point.x << ", " << point.y;
        }
    }
    // Held back only as far as the board needs: a larger interface still
    // grows the display, and a smaller one shrinks it as asked.
    const Canvas* canvas = display->GetSceneObject().GetComponent<Canvas>();
    // The scale at which a 1280 by 720 layout just fits: 1024x768 gives the smaller of 0.8 and
    // 1.07, so 0.8, and 2560x1080 the smaller of 2 and 1.5, so 1.5.
    const float fitted = std::min(window.x / 1280.0f, window.y / 720.0f);
    if (interfaceScale > 1.0f) {
        // The full 1.5 is not demanded, since the board may hold the display back, but more than
        // five percent of growth must remain.
        EXPECT_GT(canvas->ScaleFactor(), 1.05f * fitted);
    } else {
        // At 0.9 and 1.0 nothing is held back: 1024x768 at 0.9 must give 0.9 times 0.8, which is
        // 0.72.
        EXPECT_FLOAT_EQ(canvas->ScaleFactor(), interfaceScale * fitted);
    }
}

// Eight windows at three interface scales make 24 cases, from narrow 5:4 to very wide shapes.
INSTANTIATE_TEST_SUITE_P(
    Windows, BoardClearance,
    ::testing::Combine(::testing::Values(WindowSize({1280, 720}), WindowSize({1920, 1080}),
                                         WindowSize({1024, 768}), WindowSize({1280, 1024}),
                                         WindowSize({2560, 1080}), WindowSize({1366, 768}),
                                         WindowSize({800, 600}), WindowSize({800, 500})),
                       ::testing::Values(0.9f, 1.0f, 1.5f)),
    [](const auto& info) {
        // Test names take no dot, so the scale goes in as a whole percentage: 0.9 as 90 and 1.5 as
        // 150.
        const WindowSize& size = std::get<0>(info.param);
        return NumberName(size.x) + "x" + NumberName(size.y) + "_at_" +
               NumberName(static_cast<int>(std::lround(std::get<1>(info.param) * 100.0f)));
    });

// Compares three views of the buttons: those in each screen's object tree, those in its buttons
// list, and the names expected below. A button placed in a template but left out of the list is
// caught by the first comparison.
TEST(ScreenButtons, EveryButtonIsSetUpByItsScreenUnderItsOwnName) {
    UiFixture f;
    f.data->currentJokerCards = 99;
    GameOptions options(nullptr, f.t.console, {"en"});
    ShowEveryScreen(f, options);
    std::set<std::string> names;
    for (const UI::ListedScreen& entry : f.ui->ActiveUIEntities()) {
        UIEntity& screen = *entry.screen;
        std::vector<UIButton*> inTree;
        CollectAll(screen.GetSceneObject(), inTree);
        std::set<const UIButton*> listed;
        for (const Ref<UIButton>& button : screen.buttons) {
            listed.insert(button.Get());
        }
        for (const UIButton* button : inTree) {
            // Compared by address, so a listed button of the same name elsewhere does not count.
            EXPECT_TRUE(listed.count(button))
                << button->GetSceneObject().Name() << " is never set up";
            // The set is shared by all screens, so a name used on two of them fails as well; a
            // lookup by name could not tell the two apart.
            EXPECT_TRUE(names.insert(button->GetSceneObject().Name()).second)
                << button->GetSceneObject().Name() << " is not unique";
        }
    }
    // Adding, renaming or removing a button on one of these screens means changing this set too.
    // The Option_ names carry the keys of the options, so they change together with those keys.
    const std::set<std::string> expected = {"NewGameButton",
                                            "ContinueButton",
                                            "SoundButton",
                                            "QuitButton",
                                            "JokerMenuButton",
                                            "TutorialButton",
                                            "PauseButton",
                                            "JokerCancelButton",
                                            "JokerBuildingButton_0",
                                            "JokerBuildingButton_1",
                                            "JokerBuildingButton_2",
                                            "JokerBuildingButton_3",
                                            "JokerBuildingButton_4",
                                            "JokerBuildingButton_5",
                                            "GameOverContinueButton",
                                            "TutorialNextButton",
                                            "TutorialBackButton",
                                            "TutorialCloseButton",
                                            "HintYesButton",
                                            "HintNoButton",
                                            "OptionsButton",
                                            "ScoresButton",
                                            "Option_sound.volume",
                                            "Option_sound.ambience",
                                            "Option_motion.reduced",
                                            "Option_animation.speed",
                                            "Option_interface.scale",
                                            "Option_window.fullscreen",
                                            "Option_window.pause-on-focus-loss",
                                            "Option_graphics.quality",
                                            "Option_interface.language",
                                            "OptionsBackButton",
                                            "ScoresBackButton",
                                            "AboutButton",
                                            "HelpCloseButton",
                                            "AboutBackButton"};
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace pz::test
