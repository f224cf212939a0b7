// A tour of every screen, in the smallest and the largest supported window,
// in every shipped language: each text the screen draws is set the way the
// renderer sets it (fitted into its rectangle by the interface font) and
// must stay inside that rectangle with an em of at least 12 pixels.
//
// A new screen is one more row of kStops: its name and how the game gets
// there (the screens it lies over included).

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "UiFixture.h"
#include "app/GameFacts.h"
#include "core/GameState.h"
#include "platform/render/Font.h"
#include "platform/render/FontLookup.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiSystem.h"
#include "support/ParamName.h"
#include "support/ScopedEnv.h"
#include "ui/UIAbout.h"
#include "ui/UIGameOver.h"
#include "ui/UIHelp.h"
#include "ui/UIHighscoreGame.h"
#include "ui/UIJokerMenu.h"
#include "ui/UIMainMenu.h"
#include "ui/UINewGameQuestion.h"
#include "ui/UIOptions.h"
#include "ui/UIScores.h"
#include "ui/UITutorial.h"
#include "ui/UITutorialHint.h"

namespace pz::test {
namespace {

// The longest numbers the screens write at run time.
void LongestValues(UiFixture& f) {
    // Has to run before a screen is brought up, because these values are meant to be there when
    // the screen first writes its texts.
    f.data->populationScore = 9999999;
    f.data->currentJokerCards = 99;
    GameState::SaveHighscoreValue(8888888);
}

// Brings up the running game's display with a two-digit card count. It is a stop by itself and
// also the ground over which other stops are laid.
void Game(UiFixture& f) {
    f.ShowNow<UIHighscoreGame>();
    f.Listed<UIHighscoreGame>()->jokerCardsDisplayText->SetText("99");
}

// One place on the tour. The function starts from a fresh fixture and shows all that belongs to
// the stop, lower screens first.
struct Stop {
    const char* name;
    std::function<void(UiFixture&)> bring;
};

// The position in this array is the test parameter, and the name becomes part of the test's name,
// so it must be unique and hold only letters, digits and underscores.
const Stop kStops[] = {
    {"MainMenu", [](UiFixture& f) { f.ShowNow<UIMainMenu>(); }},
    {"Game", Game},
    {"JokerMenu",
     [](UiFixture& f) {
         Game(f);
         f.ShowNow<UIJokerMenu>();
     }},
    {"TutorialHint",
     [](UiFixture& f) {
         Game(f);
         f.ShowNow<UITutorialHint>();
     }},
    {"Tutorial",
     [](UiFixture& f) {
         Game(f);
         UITutorial* tutorial = f.ShowNow<UITutorial>();
         for (const Ref<SceneObject>& page : tutorial->pages) {
             page->SetActive(true);  // every page's caption in one look
         }
     }},
    {"GameOver",
     [](UiFixture& f) {
         Game(f);
         f.ShowNow<UIGameOver>();
         f.t.Seconds(8.0);  // the count has reached the score and its pulse is over
     }},
    {"HelpKeys",
     [](UiFixture& f) {
         Game(f);
         f.ShowNow<UIHelp>();
     }},
    {"HelpController",
     [](UiFixture& f) {
         Game(f);
         UIHelp* help = f.ShowNow<UIHelp>();
         // The rows are swapped by hand, so the controller's help can be measured without a
         // controller.
         help->keyboardRows->SetActive(false);
         help->gamepadRows->SetActive(true);
     }},
    {"About",
     [](UiFixture& f) {
         f.ShowNow<UIMainMenu>();
         f.ShowNow<UIAbout>();
     }},
    {"NewGameQuestion",
     [](UiFixture& f) {
         f.ShowNow<UIMainMenu>();
         f.ShowNow<UINewGameQuestion>();
     }},
    {"Options", [](UiFixture& f) { f.ShowNow<UIOptions>(); }},
    {"Scores", [](UiFixture& f) { f.ShowNow<UIScores>(); }},
};

// Plain width and height in pixels, used as a test parameter.
struct Window {
    int width;
    int height;
};
const Window kWindows[] = {{800, 500}, {1920, 1080}};
const std::string kLanguages[] = {"en", "de", "fr"};

using TourCase = std::tuple<int, Window, std::string>;  // stop index, window, language

class ScreenTour : public ::testing::TestWithParam<TourCase> {
  protected:
    // The font is loaded once for the whole suite and shared by its cases. The console comes first
    // because the font is built with a reference to it, and the teardown goes the other way round.
    static void SetUpTestSuite() {
        console_ = std::make_unique<Console>(out_, err_);
        font_ = std::make_unique<Font>(*console_, GameFacts::Fonts());
    }
    static void TearDownTestSuite() {
        font_.reset();
        console_.reset();
    }

    static std::ostringstream out_;
    static std::ostringstream err_;
    static std::unique_ptr<Console> console_;
    static std::unique_ptr<Font> font_;
};

std::ostringstream ScreenTour::out_;
std::ostringstream ScreenTour::err_;
std::unique_ptr<Console> ScreenTour::console_;
std::unique_ptr<Font> ScreenTour::font_;

// Brings one stop to rest, then checks the texts of the draw list one by one: the whole text must
// fit its box, the letters must not be too small, and each glyph must lie inside the box.
TEST_P(ScreenTour, EveryTextStaysInItsBoxAndIsAtLeast12PixelsHigh) {
    const auto& [stop, window, language] = GetParam();
    ASSERT_TRUE(font_->IsLoaded());
    EngineOptions options = TestEngine::DefaultOptions();
    options.viewportWidth = window.width;
    options.viewportHeight = window.height;
    UiFixture f(options, language);
    LongestValues(f);
    kStops[stop].bring(f);
    // Waiting matters for more than the positions: a text that is still fully transparent would be
    // skipped below and go unchecked.
    f.t.Seconds(1.5);  // fades and the record panel's growth are over

    int checked = 0;
    std::vector<Font::Quad> quads;
    for (const UiDraw& draw : f.t.engine.GetUi().BuildDrawList(f.t.engine.Context())) {
        const UiTextDraw& text = draw.text;
        // Pictures, empty texts and invisible ones have nothing to read.
        if (draw.kind != UiDraw::Kind::Text || text.utf8.empty() || text.color.a <= 0.0f) {
            continue;
        }
        SCOPED_TRACE('"' + text.utf8 + '"');
        // As the renderer sets it: a text at rest may keep a scale of its
        // own (the game over's number ends its pulse a little enlarged).
        const Font::Block block = Font::BlockFor(text);
        const Font::Fitted fitted = font_->Fit(block);
        EXPECT_TRUE(fitted.fits) << fitted.size.x << "x" << fitted.size.y << " in a box of "
                                 << block.size.x << "x" << block.size.y;
        // The small allowance only absorbs float rounding when the text was shrunk exactly to the
        // limit.
        EXPECT_GE(fitted.emPixels, UIText::kMinPixelSize - 1e-3f);
        // The list is reused from text to text, so it is emptied first and holds only this text's
        // glyphs.
        quads.clear();
        font_->Layout(block, quads);
        EXPECT_FALSE(quads.empty());
        // Ink may reach a little past the line box: a letter such as J
        // overhangs its pen position, and glyph boxes are whole pixels.
        const glm::vec2 overhang(std::max(1.0f, 0.1f * fitted.emPixels));
        // The allowance is a tenth of the em but at least a pixel: an em of 12 pixels gives 1.2 on
        // each side, one of 40 gives 4.
        const glm::vec2 low = block.topLeft - overhang;
        const glm::vec2 high = block.topLeft + block.size + overhang;
        for (const Font::Quad& q : quads) {
            EXPECT_TRUE(q.topLeft.x >= low.x && q.topLeft.y >= low.y && q.bottomRight.x <= high.x &&
                        q.bottomRight.y <= high.y)
                << "a glyph at " << q.topLeft.x << ", " << q.topLeft.y << " - " << q.bottomRight.x
                << ", " << q.bottomRight.y << " leaves " << low.x << ", " << low.y << " - "
                << high.x << ", " << high.y;
        }
        ++checked;
    }
    // A stop that brought up nothing would otherwise pass without a single check.
    EXPECT_GT(checked, 0) << "the screen shows no text";
}

// Joins the stop's name, the window and the language, so one screen can be picked by a test
// filter.
std::string TourCaseName(const ::testing::TestParamInfo<TourCase>& info) {
    const auto& [stop, window, language] = info.param;
    return std::string(kStops[stop].name) + "_" + NumberName(window.width) + "x" +
           NumberName(window.height) + "_" + language;
}

// The cases carry indices and look the stop up again, so adding a row to kStops adds its cases
// without a change here.
std::vector<int> StopIndices() {
    std::vector<int> indices;
    for (int i = 0; i < static_cast<int>(std::size(kStops)); ++i) {
        indices.push_back(i);
    }
    return indices;
}

// Twelve stops in two windows and three languages make 72 cases.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenTour,
                         ::testing::Combine(::testing::ValuesIn(StopIndices()),
                                            ::testing::ValuesIn(kWindows),
                                            ::testing::ValuesIn(kLanguages)),
                         TourCaseName);

// The largest interface the Options screen offers grows every screen only
// as far as the window still shows all of it.
class ScreenTourLargest : public ::testing::TestWithParam<std::tuple<int, Window>> {};

// Looks at the rectangles of pictures and texts against the window, not at single glyphs. English
// is enough here, since the boxes are what is compared and not the words in them.
TEST_P(ScreenTourLargest, EveryPictureAndTextStaysInsideTheWindow) {
    const auto& [stop, window] = GetParam();
    EngineOptions options = TestEngine::DefaultOptions();
    options.viewportWidth = window.width;
    options.viewportHeight = window.height;
    UiFixture f(options, "en");
    // Set before the stop is brought up, so every screen is laid out at this size from the start.
    f.t.engine.GetUi().SetInterfaceScale(1.5f);
    LongestValues(f);
    kStops[stop].bring(f);
    f.t.Seconds(1.5);

    // One pixel of tolerance on each side of the window for rounding.
    const glm::vec2 low(-1.0f);
    const glm::vec2 high = glm::vec2(window.width, window.height) + glm::vec2(1.0f);
    int checked = 0;
    for (const UiDraw& draw : f.t.engine.GetUi().BuildDrawList(f.t.engine.Context())) {
        // A draw is either a text or a picture, and only the matching half of it is read.
        const bool text = draw.kind == UiDraw::Kind::Text;
        const glm::vec2 topLeft = text ? draw.text.topLeft : draw.image.topLeft;
        const glm::vec2 size = text ? draw.text.size : draw.image.size;
        const float alpha = text ? draw.text.color.a : draw.image.color.a;
        // A turned picture is left out because its corner and size do not describe the outline it
        // covers on the window.
        if (alpha <= 0.0f || (!text && draw.image.rotation != 0.0f)) {
            continue;
        }
        const glm::vec2 bottomRight = topLeft + size;
        EXPECT_TRUE(topLeft.x >= low.x && topLeft.y >= low.y && bottomRight.x <= high.x &&
                    bottomRight.y <= high.y)
            << (text ? '"' + draw.text.utf8 + '"' : std::string("a picture")) << " at " << topLeft.x
            << ", " << topLeft.y << " - " << bottomRight.x << ", " << bottomRight.y;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

std::string LargestCaseName(const ::testing::TestParamInfo<std::tuple<int, Window>>& info) {
    const auto& [stop, window] = info.param;
    return std::string(kStops[stop].name) + "_" + NumberName(window.width) + "x" +
           NumberName(window.height);
}

// Twelve stops in three windows make 36 cases, with a middle size added to the two extremes.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenTourLargest,
                         ::testing::Combine(::testing::ValuesIn(StopIndices()),
                                            ::testing::Values(Window{800, 500}, Window{1280, 720},
                                                              Window{1920, 1080})),
                         LargestCaseName);

// Without DejaVu Sans (neither in the font configuration nor at its fixed
// paths) every label still draws, in the face the configuration offers.
class WithoutDejaVu : public ::testing::TestWithParam<std::string> {};

// Writes a font configuration that knows only the Liberation directory, loads the interface font
// under it, and sets every text of every stop with that font. The machine needs the Liberation
// fonts at that path.
TEST_P(WithoutDejaVu, EveryLabelDrawsItsGlyphsInAnotherFace) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                      ("plazora-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path conf = dir / "fonts.conf";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a font lookup reads it.
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                        << "<fontconfig><dir>/usr/share/fonts/truetype/liberation2</dir>"
                        << "<cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>\n";
    // In force until the end of the test, and set before the font is loaded: fontconfig then reads
    // this file in place of the system's configuration.
    const ScopedEnv onlyLiberation("FONTCONFIG_FILE", conf.c_str());
    FontRequest request = GameFacts::Fonts();
    // Both fixed paths point into the new directory, where no such files exist, so the lookup has
    // to fall back on the configuration.
    request.regularFile = dir / "DejaVuSans.ttf";
    request.boldFile = dir / "DejaVuSans-Bold.ttf";
    std::ostringstream out;
    std::ostringstream err;
    Console console(out, err);
    console.StartCapture();
    console.SetEcho(false);
    Font font(console, request);
    ASSERT_TRUE(font.IsLoaded());
    for (const bool bold : {false, true}) {
        const std::vector<FontCandidate> used = FindFontCandidates(request, bold);
        ASSERT_FALSE(used.empty());
        // Shows that the replacement took effect; with DejaVu still in use the checks below would
        // prove nothing.
        EXPECT_NE(used.front().family.find("Liberation"), std::string::npos) << used.front().family;
    }

    int checked = 0;
    for (const Stop& stop : kStops) {
        SCOPED_TRACE(stop.name);
        // Every stop gets a fresh fixture, so no screen is left over from the one before.
        UiFixture f(TestEngine::DefaultOptions(), GetParam());
        LongestValues(f);
        stop.bring(f);
        f.t.Seconds(1.5);
        for (const UiDraw& draw : f.t.engine.GetUi().BuildDrawList(f.t.engine.Context())) {
            // Transparent texts are not skipped here, unlike in the tour: their characters must
            // exist in the face as well.
            if (draw.kind != UiDraw::Kind::Text || draw.text.utf8.empty()) {
                continue;
            }
            SCOPED_TRACE('"' + draw.text.utf8 + '"');
            // Nothing missing means the face has each character; the layout below then shows that
            // the text really yields glyphs.
            EXPECT_TRUE(font.MissingCharacters(draw.text.utf8, draw.text.bold).empty());
            std::vector<Font::Quad> quads;
            font.Layout(Font::BlockFor(draw.text), quads);
            EXPECT_FALSE(quads.empty()) << "blank";
            ++checked;
        }
    }
    // Counted over all the stops together, so a tour that showed almost no text fails.
    EXPECT_GT(checked, 40);
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Languages, WithoutDejaVu, ::testing::ValuesIn(kLanguages));

}  // namespace
}  // namespace pz::test
