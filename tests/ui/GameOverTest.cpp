// The game-over screen: the count-up of the final population, its pulse and
// the record line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "core/GameState.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIText.h"
#include "support/ParamName.h"
#include "ui/UIGameOver.h"

namespace pz::test {
namespace {

// What one frame of the screen showed.
struct Seen {
    int value;
    std::string text;
    float scale;
    float alpha;
};

// Watch plays a whole show and keeps one Seen per frame, AfterFade cuts off the fade-in, and
// CountingFrames tells how many of the remaining frames moved the number. The tests read indexes
// into these lists as time, with 60 frames to the second.
class GameOverTest : public ::testing::Test {
  protected:
    UiFixture f;

    // Shows the screen for `population` and records each frame until the
    // show has finished.
    std::vector<Seen> Watch(int population) {
        // The population has to be in the data before Show. The screen is looked up before a frame
        // has run, so it must be listed by the time Run returns.
        f.data->populationScore = population;
        const ProcessRef show = f.Run(f.ui->Show<UIGameOver>(0.0f));
        UIGameOver& screen = *f.Listed<UIGameOver>();
        std::vector<Seen> frames;
        // The bound of 2000 frames, about 33 seconds, keeps a show that never finishes from
        // hanging the test. A frame runs before it is recorded, so the first entry is the state
        // after one frame, not the state at the call.
        for (int i = 0; i < 2000 && show.IsRunning(); ++i) {
            f.t.Frames(1);
            frames.push_back({screen.DisplayValue(), screen.population->GetText(),
                              screen.population->GetTransform().LocalScale().x,
                              screen.GetCanvasGroup()->alpha});
        }
        return frames;
    }
    // Frames from the end of the fade-in on.
    static std::vector<Seen> AfterFade(const std::vector<Seen>& frames) {
        // The first frame at full alpha is kept, because the count or the pulse can already begin
        // in it. If alpha never reaches 1, the result is empty.
        std::size_t i = 0;
        while (i < frames.size() && frames[i].alpha < 1.0f) {
            EXPECT_EQ(frames[i].text, "0") << "during the fade-in";
            ++i;
        }
        return {frames.begin() + static_cast<std::ptrdiff_t>(i), frames.end()};
    }
    static int CountingFrames(const std::vector<Seen>& frames) {
        int counting = 0;
        // Counting starts from 0, not from the first frame's value, so a number that has already
        // moved in the first frame is included: the values 1, 1, 1 give one counting frame, while
        // 0, 0, 0 give none.
        int last = 0;
        for (const Seen& seen : frames) {
            counting += seen.value != last ? 1 : 0;
            last = seen.value;
        }
        return counting;
    }
};

TEST_F(GameOverTest, NoPopulationSkipsTheCountButStillPulses) {
    const std::vector<Seen> frames = AfterFade(Watch(0));
    EXPECT_EQ(CountingFrames(frames), 0);
    // Stops the test before frames[0] and frames[1] are read from a list that is too short.
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].scale, 1.0f) << "the pulse begins with the fade's last frame";
    EXPECT_GT(frames[1].scale, 1.0f);
    EXPECT_EQ(frames.back().text, "0");
}

// The count uses up the frame in which the fade ends, so the pulse starts one frame later than it
// does for a population of 0: here frames[1] still has scale 1, there it has already grown.
TEST_F(GameOverTest, APopulationOfOneTakesOneCountingFrame) {
    const std::vector<Seen> frames = AfterFade(Watch(1));
    EXPECT_EQ(CountingFrames(frames), 1);
    EXPECT_EQ(frames[0].text, "1");
    EXPECT_EQ(frames[1].scale, 1.0f);
}

TEST_F(GameOverTest, AThousandCountsFastThenByOnesAndEndsExactly) {
    const std::vector<Seen> frames = AfterFade(Watch(1000));
    std::vector<int> steps;
    int last = 0;
    for (const Seen& seen : frames) {
        if (seen.value != last) {
            steps.push_back(seen.value - last);
            // Grouped as English writes numbers (the fixture's language).
            EXPECT_EQ(seen.text, seen.value >= 1000 ? "1,000" : std::to_string(seen.value));
            // The gap is taken before `last` moves on, since a step depends on the distance left
            // before it. In whole numbers the first is 1000 * 5 / 2 / 60 = 41, which leaves 959
            // and a step of 39. From a gap of 47 down the steps are 1: 47 gives 117 / 60 = 1, and
            // below 24 the quotient is 0 and the minimum of 1 takes over.
            const int gap = 1000 - last;
            EXPECT_EQ(steps.back(), std::max(1, gap * 5 / 2 / 60)) << "gap " << gap;
            last = seen.value;
        }
    }
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), 41);
    EXPECT_EQ(last, 1000);
    EXPECT_EQ(frames.back().value, 1000);
}

// A click or any key during the count shows the final number at once.
TEST_F(GameOverTest, AClickOrKeyCompletesTheCountAtOnce) {
    for (const bool byKey : {false, true}) {
        f.data->populationScore = 5000;
        const ProcessRef show = f.Run(f.ui->Show<UIGameOver>(0.0f));
        UIGameOver& screen = *f.Listed<UIGameOver>();
        // Waits until the count is under way. By the step rule of the test above, the first step
        // towards 5000 is 12500 / 60 = 208, so the loop ends with the number far below its goal;
        // the assertion after it makes sure that there is still something to skip.
        while (show.IsRunning() && screen.DisplayValue() < 100) {
            f.t.Frames(1);
        }
        ASSERT_LT(screen.DisplayValue(), 5000);
        if (byKey) {
            f.t.engine.GetInput().PressKey("Space");
        } else {
            f.t.engine.GetInput().PressPointer();
        }
        f.t.Frames(1);
        f.t.engine.GetInput().ReleasePointer();
        EXPECT_EQ(screen.DisplayValue(), 5000) << (byKey ? "key" : "click");
        EXPECT_EQ(screen.population->GetText(), "5,000");
        // Skipping the count leaves no pulse behind: two frames later the show is over and the
        // scale is exactly 1, whereas a pulse that runs its course stops slightly above 1.
        f.t.Frames(2);
        EXPECT_FALSE(show.IsRunning());
        EXPECT_EQ(screen.population->GetTransform().LocalScale().x, 1.0f);
        f.Run(f.ui->Hide<UIGameOver>(0.0f));
        // Gives the hide 40 frames, about 0.67 seconds, before the next round shows the screen
        // again on the same fixture.
        f.t.Frames(40);
    }
}

TEST_F(GameOverTest, ThePulseGrowsToOnePointFourAndAlmostBack) {
    const std::vector<Seen> frames = AfterFade(Watch(0));
    std::size_t top = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        // The strict comparison keeps the first of several equal peaks, so `top` is the frame in
        // which the largest scale was reached.
        if (frames[i].scale > frames[top].scale) {
            top = i;
        }
    }
    EXPECT_EQ(frames[top].scale, UIGameOver::MAX_SCALE_SCORE)
        << "exactly on the first frame of the shrinking half";
    // With no population the pulse begins at index 0, so an index divided by 60 is the time since
    // its start. Growing takes 0.2 seconds, or 12 frames, and shrinking 0.25 seconds, or 15; the
    // tolerance of 1.5 frames accepts 11 to 13 and 14 to 16.
    EXPECT_NEAR(static_cast<double>(top) / 60.0, 0.2, 1.5 / 60.0);
    const std::size_t down = frames.size() - 1 - top;
    EXPECT_NEAR(static_cast<double>(down) / 60.0, 0.25, 1.5 / 60.0);
    EXPECT_GT(frames.back().scale, 1.0f);
    EXPECT_LT(frames.back().scale, 1.05f);
}

// `stored` is the record as the game-over update left it; `newRecord` is
// what the game decided before that update.
struct RecordCase {
    int score;
    int stored;
    bool newRecord;
    std::string text;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter of a failing case.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << "score " << c.score << ", stored " << c.stored << (c.newRecord ? ", new" : "")
        << " -> \"" << c.text << '"';
}

class GameOverRecord : public GameOverTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(GameOverRecord, TheScreenSaysHowTheGameStandsToTheRecord) {
    const RecordCase c = GetParam();
    // A stored value of 0 stands for no record, so nothing is saved for it.
    if (c.stored > 0) {
        GameState::SaveHighscoreValue(c.stored);
    }
    f.data->populationScore = c.score;
    f.data->isNewRecord = c.newRecord;
    UIGameOver* screen = f.ShowNow<UIGameOver>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->recordText->GetText(), c.text);
}

// The first two cases differ only in the flag, which shows that the screen goes by the game's
// earlier decision: once the record is updated, score and stored value are equal either way.
INSTANTIATE_TEST_SUITE_P(Records, GameOverRecord,
                         ::testing::Values(RecordCase{500, 500, true, "New record!"},
                                           RecordCase{500, 500, false, "Your record: 500"},
                                           RecordCase{300, 900, false, "Your record: 900"},
                                           RecordCase{0, 0, false, ""},
                                           RecordCase{0, 40, false, "Your record: 40"}),
                         [](const auto& info) {
                             // Test names must be unique within a suite. Without the "New" suffix
                             // both cases with 500 and 500 would be called Score500Stored500.
                             return "Score" + NumberName(info.param.score) + "Stored" +
                                    NumberName(info.param.stored) +
                                    (info.param.newRecord ? "New" : "");
                         });

// The place among the best cities, with the ordinal each language writes.
TEST(GameOverPlace, TheScreenNamesThePlaceWithAProperOrdinal) {
    struct Case {
        const char* language;
        int place;  // how many better games the list already holds, plus one
        const char* text;
    };
    const Case cases[] = {
        {"en", 1, "Your best city!"},         {"en", 2, "Your 2nd best city"},
        {"en", 3, "Your 3rd best city"},      {"en", 4, "Your 4th best city"},
        {"en", 10, "Your 10th best city"},    {"de", 1, "Deine beste Stadt!"},
        {"de", 3, "Deine drittbeste Stadt"},  {"de", 7, "Deine siebtbeste Stadt"},
        {"fr", 1, "Ta meilleure ville !"},    {"fr", 2, "Ta 2e meilleure ville"},
        {"fr", 10, "Ta 10e meilleure ville"}, {"en", 11, ""},
    };
    for (const Case& c : cases) {
        // Each case needs its own fixture, for its language and for a list of games that starts
        // empty.
        UiFixture f(TestEngine::DefaultOptions(), c.language);
        // Records place - 1 games that all beat the last one. For place 3 these are 1000 and 2000,
        // and the game with 1 that follows comes third; for place 1 the loop does not run. Ten
        // better games, the last case, leave the text empty.
        for (int better = 1; better < c.place; ++better) {
            GameState::RecordFinishedGame({1000 * better, 2, 30, 5, 1, 0}, 60);
        }
        GameState::RecordFinishedGame({1, 1, 20, 3, 1, 0}, 60);
        UIGameOver* screen = f.ShowNow<UIGameOver>();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->placeText->GetText(), c.text) << c.language << " " << c.place;
    }
}

TEST_F(GameOverTest, ContinueLeavesForTheMainMenu) {
    f.ShowNow<UIGameOver>();
    f.Click("GameOverContinueButton");
    EXPECT_EQ(f.log->Count("OnHighscoreGameFinished"), 1);
}

}  // namespace
}  // namespace pz::test
