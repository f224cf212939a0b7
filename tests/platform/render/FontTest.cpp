#include "platform/render/Font.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pz
