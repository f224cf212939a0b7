/*
 * Checks that the frame counter leaves its template text alone for the first second and then
 * writes the rate of a single frame about once a second. The fixture instantiates the template and
 * keeps its original text, so a refresh shows as a change of text. The parameterized test runs at
 * constant frame times, and the last test mixes fast and slow frames to show that the rate is not
 * an average.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effects/EffectsFixture.h"
#include "effects/FrameCounter.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UIText.h"

namespace pz {
namespace {

class FrameCounterTest : public test::EffectsFixture {
  protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        SceneObject& object = t.engine.GetScene().Instantiate(
            t.engine.GetTemplates().Get("FrameCounter"), nullptr, false);
        counter = object.GetComponent<FrameCounter>();
        ASSERT_NE(counter, nullptr);
        ASSERT_NE(counter->text.Get(), nullptr);
        // Read before a frame has run, while the text is still the template's own.
        templateText = counter->text->GetText();
    }

    FrameCounter* counter = nullptr;
    std::string templateText;
};

TEST_F(FrameCounterTest, TemplateWritesIntoItsOwnText) {
    EXPECT_TRUE(counter->GetSceneObject().FindInTree(counter->text->GetSceneObject().Name()));
    EXPECT_FALSE(templateText.empty());
}

struct RateCase {
    const char* name;
    double frameTime;
    const char* shown;  // the integer part of one over the frame time
};

// Test names and failure messages show the case, not the struct's bytes.
void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameRateTest : public FrameCounterTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(FrameRateTest, KeepsTheTemplateTextForASecondThenShowsOneFramesRate) {
    const RateCase& c = GetParam();
    t.Frames(1, c.frameTime);
    // Stops before the frame that would reach 1 s. With frames of 0.3 s it runs up to 0.9 s, since
    // 1.2 is past the limit; the next loop then plays the frame that refreshes, and 1 / 0.3 = 3.33
    // is shown as "3".
    while (t.engine.Time() + c.frameTime < 1.0 - 1e-9) {
        t.Frames(1, c.frameTime);
        ASSERT_EQ(counter->text->GetText(), templateText) << "at " << t.engine.Time() << " s";
    }
    // The refresh comes on the first frame after a whole second has gone.
    // (Float sums of frame times may need one frame more.)
    for (int frame = 0; frame < 3 && counter->text->GetText() == templateText; ++frame) {
        t.Frames(1, c.frameTime);
    }
    EXPECT_EQ(counter->text->GetText(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameRateTest,
                         ::testing::Values(RateCase{"Sixty four", 1.0 / 64.0, "64"},
                                           RateCase{"Fifty", 0.02, "50"},
                                           RateCase{"Truncated", 0.3, "3"},
                                           RateCase{"Slow", 0.7, "1"}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // gtest allows only letters, digits and underscores in these names,
                             // so "Sixty four" becomes "Sixtyfour".
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

// Refreshes about once a second, showing the rate of that moment's frame.
TEST_F(FrameCounterTest, RefreshesOncePerSecondWithTheRateOfThatFrame) {
    const std::string unseen = "unseen";
    // The same rate written twice would leave the text unchanged, so a marker is put back after
    // each refresh to make the next one visible.
    counter->text->SetText(unseen);
    std::vector<double> refreshes;
    const double fast = 1.0 / 64.0;
    const double slow = 0.25;
    for (int frame = 0; frame < 64 * 6; ++frame) {
        // Every fortieth frame is slow. An averaged rate would lie between 4 and 64, so the exact
        // text proves that one frame's time was used.
        const double frameTime = frame % 40 == 39 ? slow : fast;
        t.Frames(1, frameTime);
        if (counter->text->GetText() != unseen) {
            EXPECT_EQ(counter->text->GetText(), frameTime == slow ? "4" : "64");
            refreshes.push_back(t.engine.Time());
            counter->text->SetText(unseen);
        }
    }
    ASSERT_GE(refreshes.size(), 4u);
    EXPECT_GE(refreshes[0], 1.0);
    for (std::size_t i = 1; i < refreshes.size(); ++i) {
        EXPECT_GE(refreshes[i] - refreshes[i - 1], 1.0);
        // A refresh waits for the first frame past a full second, so it can be late by one slow
        // frame, with one fast frame more for rounding.
        EXPECT_LE(refreshes[i] - refreshes[i - 1], 1.0 + slow + fast + 1e-9);
    }
}

}  // namespace
}  // namespace pz
