#include "platform/render/Font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/GameFacts.h"
#include "platform/base/Console.h"
#include "platform/render/FontLookup.h"

namespace pz {
namespace {

constexpr const char* kNotInstalled = "No Such Family Anywhere";

class FontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        console_.StartCapture();
        console_.SetEcho(false);
    }
    std::vector<std::string> Lines(ConsoleChannel channel) const {
        std::vector<std::string> lines;
        for (const auto& line : console_.Captured()) {
            if (line.channel == channel) {
                lines.push_back(line.text);
            }
        }
        return lines;
    }

    Console console_;
};

// The font configuration leads to the very files the game was laid out in,
// so it looks the same as with the fixed paths, and says nothing.
TEST_F(FontTest, TheGameFindsDejaVuSansThroughTheFontConfiguration) {
    const FontRequest request = GameFacts::Fonts();
    for (const bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "regular");
        const std::vector<FontCandidate> candidates = FindFontCandidates(request, bold);
        ASSERT_FALSE(candidates.empty());
        EXPECT_TRUE(candidates.front().preferred);
        EXPECT_EQ(candidates.front().family, "DejaVu Sans");
        EXPECT_EQ(candidates.front().file, bold ? request.boldFile : request.regularFile);
    }
    const Font font(console_, request);
    EXPECT_TRUE(font.IsLoaded());
    EXPECT_TRUE(console_.Captured().empty());
}

// A family that is not installed is never taken for the font configuration's
// stand-in: the fallbacks come after it, and each one used is announced.
TEST_F(FontTest, AMissingFamilyFallsBackWithAWarning) {
    const FontRequest game = GameFacts::Fonts();
    struct Case {
        const char* name;
        std::string fallbackFamily;
        bool fromFontConfiguration;
    };
    const Case cases[] = {
        {"the generic family", "sans-serif", true},
        {"the fixed files", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console_.ClearCaptured();
        FontRequest request = game;
        request.families = {kNotInstalled};
        request.fallbackFamily = c.fallbackFamily;
        const std::vector<FontCandidate> candidates = FindFontCandidates(request, false);
        ASSERT_FALSE(candidates.empty());
        EXPECT_FALSE(candidates.front().preferred);
        EXPECT_EQ(candidates.front().family.empty(), !c.fromFontConfiguration);
        EXPECT_EQ(candidates.back().file, request.regularFile);

        const Font font(console_, request);
        EXPECT_TRUE(font.IsLoaded());
        EXPECT_GT(font.Measure("Merge", 24.0f, true).x, 0.0f);
        EXPECT_TRUE(Lines(ConsoleChannel::Error).empty());
        const std::vector<std::string> warnings = Lines(ConsoleChannel::Warning);
        ASSERT_EQ(warnings.size(), 2u);  // one per cut, regular first
        for (const bool bold : {false, true}) {
            const std::string& warning = warnings[bold ? 1 : 0];
            const FontCandidate used = FindFontCandidates(request, bold).front();
            EXPECT_NE(warning.find(kNotInstalled), std::string::npos) << warning;
            EXPECT_NE(warning.find(used.file.string()), std::string::npos) << warning;
        }
    }
}

// With nothing to draw with, one error says so, naming what was tried.
TEST_F(FontTest, NoFontAtAllIsOneError) {
    FontRequest request;
    request.families = {kNotInstalled};
    request.regularFile = "/nonexistent/Regular.ttf";
    const Font font(console_, request);
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_EQ(font.Measure("Merge", 24.0f, false), glm::vec2(0.0f));
    const std::vector<std::string> errors = Lines(ConsoleChannel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/nonexistent/Regular.ttf (the file is missing or unreadable)"),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find("bold face: none was found"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("texts will not be drawn"), std::string::npos) << errors[0];
    EXPECT_TRUE(Lines(ConsoleChannel::Warning).empty());
}

// A listed file that does not read gives way to the next one, and the
// warning says which file failed.
TEST_F(FontTest, AnUnreadableFileGivesWayToTheNext) {
    FontRequest request = GameFacts::Fonts();
    request.families = {kNotInstalled};
    request.fallbackFamily.clear();
    request.boldFile = "/nonexistent/Bold.ttf";
    const Font font(console_, request);
    EXPECT_TRUE(font.IsLoaded());
    const std::vector<std::string> errors = Lines(ConsoleChannel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bold texts use the regular cut"), std::string::npos) << errors[0];
}

// Scripts the typeface lacks come from the system's fallback faces, glyph
// for glyph, not as replacement boxes.
TEST_F(FontTest, CharactersTheTypefaceLacksComeFromAFallbackFace) {
    Font font(console_, GameFacts::Fonts());
    struct Case {
        const char* name;
        const char* text;
        std::size_t glyphs;  // ink-bearing characters
    };
    const Case cases[] = {
        {"Japanese", "\u65B0\u3057\u3044\u30B2\u30FC\u30E0", 6},  // a new game
        {"Hindi", "\u0928\u092F\u093E \u0916\u0947\u0932", 6},    // a new game, unshaped
        {"mixed", "Joker \u30B8\u30E7\u30FC\u30AB\u30FC", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool bold : {false, true}) {
            EXPECT_TRUE(font.MissingCharacters(c.text, bold).empty());
            std::vector<Font::Quad> quads;
            Font::Block block;
            block.utf8 = c.text;
            block.pixelHeight = 24.0f;
            block.bold = bold;
            font.Layout(block, quads);
            EXPECT_EQ(quads.size(), c.glyphs);
            // Each glyph is its own, not the one box every missing one shares.
            for (std::size_t i = 1; i < quads.size(); ++i) {
                EXPECT_NE(quads[i].uvTopLeft, quads[i - 1].uvTopLeft);
            }
        }
    }
    // A private-use character no face has is named as missing.
    EXPECT_EQ(font.MissingCharacters("a\uE000b", false), std::u32string(U"\uE000"));
    EXPECT_TRUE(Lines(ConsoleChannel::Error).empty());
}

// How a text is fitted into a box, in pixels: it stays on one line as long
// as a little shrinking does it, then breaks between words (or CJK
// characters) and shrinks as far as needed, never under the smallest em.
TEST_F(FontTest, TextIsFittedIntoItsBox) {
    const Font font(console_, GameFacts::Fonts());
    const float oneLine = font.Measure("Nouvelle partie", 20.0f, true).x;
    struct Case {
        const char* name;
        const char* text;
        glm::vec2 box;
        float minEm;
        std::size_t lines;
        bool shrunk;
        bool fits;
    };
    const Case cases[] = {
        {"fits as it is", "Nouvelle partie", {oneLine + 1.0f, 24.0f}, 0.0f, 1, false, true},
        {"a little too wide shrinks",
         "Nouvelle partie",
         {oneLine * 0.9f, 24.0f},
         0.0f,
         1,
         true,
         true},
        {"far too wide breaks", "Nouvelle partie", {oneLine * 0.6f, 60.0f}, 0.0f, 2, false, true},
        {"breaks and shrinks", "Nouvelle partie", {oneLine * 0.6f, 36.0f}, 0.0f, 2, true, true},
        {"CJK breaks without spaces",
         "\u65B0\u3057\u3044\u30B2\u30FC\u30E0",
         {70.0f, 60.0f},
         0.0f,
         2,
         false,
         true},
        {"given lines stay", "Ton\nan", {200.0f, 60.0f}, 0.0f, 2, false, true},
        {"never under the smallest em",
         "Nouvelle partie",
         {oneLine * 0.3f, 24.0f},
         12.0f,
         3,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Font::Block block;
        block.utf8 = c.text;
        block.size = c.box;
        block.pixelHeight = 20.0f;
        block.bold = true;
        block.fitToBox = true;
        block.minEmPixels = c.minEm;
        const Font::Fitted fitted = font.Fit(block);
        EXPECT_EQ(fitted.lines.size(), c.lines);
        EXPECT_EQ(fitted.pixelHeight < 20.0f, c.shrunk) << fitted.pixelHeight;
        EXPECT_EQ(fitted.fits, c.fits);
        if (c.fits) {
            EXPECT_LE(fitted.size.x, c.box.x + 0.01f);  // the rounding the fitting allows
            EXPECT_LE(fitted.size.y, c.box.y + 0.01f);
        }
        EXPECT_GE(fitted.emPixels, c.minEm - 1e-3f);
        EXPECT_NEAR(fitted.emPixels, font.EmPixels(fitted.pixelHeight, true), 1e-3f);
    }
}

// The smallest em raises a smaller size outright, in whole pixels.
TEST_F(FontTest, TheSmallestEmRaisesASmallerSize) {
    const Font font(console_, GameFacts::Fonts());
    Font::Block block;
    block.utf8 = "Joker";
    block.pixelHeight = 8.75f;  // 14 units in the smallest window
    block.minEmPixels = 12.0f;
    const Font::Fitted fitted = font.Fit(block);
    EXPECT_GE(fitted.emPixels, 12.0f);
    EXPECT_EQ(fitted.pixelHeight, std::ceil(font.PixelHeightForEm(12.0f, false)));
}

}  // namespace
}  // namespace pz
