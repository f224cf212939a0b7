// The in-game display: the counting numbers, the joker gauge and the joker
// sequence with its sounds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "core/GameState.h"
#include "platform/audio/null/NullAudioDevice.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "ui/UIHighscoreGame.h"

namespace pz::test {
namespace {

// The tests change the game data directly or raise an event, let frames pass and read back what
// the display shows. The helpers look the display up anew on each call, so they need one to be
// shown.
class HighscoreGameTest : public ::testing::Test {
  protected:
    UiFixture f;

    UIHighscoreGame& Show() {
        UIHighscoreGame* display = f.ShowNow<UIHighscoreGame>();
        EXPECT_NE(display, nullptr);
        return *display;
    }
    std::string Population() { return f.Listed<UIHighscoreGame>()->scoreDisplayText->GetText(); }
    float Gauge() { return f.Listed<UIHighscoreGame>()->jokerPointsDisplayProgress->fillAmount; }
    // Lists the clips in the order of the device's play records. The list covers the whole test so
    // far, so a later check has to name the earlier sounds again. The cast to a reference throws
    // if the engine runs with another audio device.
    std::vector<std::string> Sounds() {
        std::vector<std::string> names;
        auto& audio = dynamic_cast<NullAudioDevice&>(f.t.engine.GetAudio());
        for (const NullAudioDevice::PlayRecord& play : audio.plays()) {
            names.push_back(play.clip);
        }
        return names;
    }
};

// The gauge's number follows the counting points and shows the limit as it
// rises with each card.
TEST_F(HighscoreGameTest, TheGaugeSaysItsPointsAgainstItsLimit) {
    f.data->currentJokerPoints = 120;
    f.data->jokerPointLimit = 250;
    Show();
    UIText& points = *f.Part<UIText>("JokerPoints");
    EXPECT_EQ(points.GetText(), "120 / 250");
    // No event is raised here: the display notices the changed points by itself and counts up to
    // them within the two seconds.
    f.data->currentJokerPoints = 200;
    f.t.Seconds(2.0);
    EXPECT_EQ(points.GetText(), "200 / 250");
    f.data->currentJokerPoints = 0;
    f.data->jokerPointLimit = 500;
    f.data->currentJokerCards = 2;
    // The new points, limit and card count are set before the event, because its handler starts
    // the joker sequence at once. Three seconds cover the filling, the hold and the return to the
    // counted value.
    f.Raise("OnGetNewJoker");
    f.t.Seconds(3.0);
    EXPECT_EQ(points.GetText(), "0 / 500");
}

TEST_F(HighscoreGameTest, ADisplayStartsFromTheCurrentValuesWithoutCounting) {
    f.data->populationScore = 4321;
    f.data->currentJokerPoints = 125;
    f.data->jokerPointLimit = 250;
    f.data->currentJokerCards = 2;
    Show();
    EXPECT_EQ(Population(), "4,321");  // grouped as English writes it
    EXPECT_FLOAT_EQ(Gauge(), 0.5f);
    EXPECT_EQ(f.Part<UIText>("JokerCount")->GetText(), "2");
    EXPECT_EQ(f.Part<UIText>("JokersLabel")->GetText(), "Jokers");
}

// The label over the joker count takes the count's plural form.
TEST_F(HighscoreGameTest, TheJokerLabelFollowsTheCount) {
    f.data->currentJokerCards = 1;
    Show();
    EXPECT_EQ(f.Part<UIText>("JokersLabel")->GetText(), "Joker");
    f.data->currentJokerCards = 3;
    f.t.Frames(1);
    EXPECT_EQ(f.Part<UIText>("JokersLabel")->GetText(), "Jokers");
}

TEST_F(HighscoreGameTest, APopulationGainOfOneShowsOnTheNextFrame) {
    UIHighscoreGame& display = Show();
    f.data->populationScore = 1;
    f.t.Frames(1);
    EXPECT_EQ(Population(), "1");
    // A gap of 1 is smaller than the usual least step of 2, so the step is cut to what is left.
    EXPECT_EQ(display.ScoreDisplayValue(), 1) << "the least step never overshoots";
}

TEST_F(HighscoreGameTest, AGainOfAHundredRunsUpInStepsOfThreeThenTwoAndStops) {
    UIHighscoreGame& display = Show();
    f.data->populationScore = 100;
    std::vector<int> steps;
    int shown = 0;
    // The run needs 48 frames, so the bound of 60 leaves some room and still ends the loop if the
    // number gets stuck.
    for (int frame = 0; frame < 60 && shown < 100; ++frame) {
        f.t.Frames(1);
        steps.push_back(display.ScoreDisplayValue() - shown);
        shown = display.ScoreDisplayValue();
        ASSERT_EQ(Population(), std::to_string(shown));
    }
    ASSERT_EQ(shown, 100);
    // 3 while the gap is 90 or more (4 steps: 100, 97, 94, 91), then 2s.
    std::vector<int> expected(4, 3);
    // Four steps of 3 reach 12, and the remaining 88 take 44 steps of 2. The steps do not drop to
    // 1 near the end.
    expected.insert(expected.end(), 44, 2);
    EXPECT_EQ(steps, expected);
    f.t.Frames(10);
    EXPECT_EQ(display.ScoreDisplayValue(), 100);
}

TEST_F(HighscoreGameTest, TheCountingStepGrowsWithTheGap) {
    struct Case {
        int displayed;
        int target;
        float dt;
        int next;
    };
    // The results fit a step of twice the gap times dt, cut to a whole number, at least 2 and
    // never past the target. At 1/60 a gap of 100 gives 3.33, so 3, and a gap of 89 gives 2.97, so
    // 2; at 1/30 the gap of 100 gives 6.67, so 6. A display above its target, 700 against 600,
    // stays where it is instead of counting down.
    const Case cases[] = {{0, 1, 1.0f / 60.0f, 1},       {0, 100, 1.0f / 60.0f, 3},
                          {0, 89, 1.0f / 60.0f, 2},      {0, 10000, 1.0f / 60.0f, 333},
                          {500, 500, 1.0f / 60.0f, 500}, {0, 100, 1.0f / 30.0f, 6},
                          {700, 600, 1.0f / 60.0f, 700}};
    for (const Case& c : cases) {
        EXPECT_EQ(UIHighscoreGame::CountStep(c.displayed, c.target, c.dt), c.next)
            << c.displayed << " -> " << c.target;
    }
}

TEST_F(HighscoreGameTest, AJokerFillsTheGaugeHoldsItAndHandsTheBoardBack) {
    f.data->currentJokerPoints = 200;  // 0.8 of the limit
    UIHighscoreGame& display = Show();
    ASSERT_FLOAT_EQ(Gauge(), 0.8f);
    // What the board does when the gauge passes its limit.
    f.data->currentJokerPoints = 50;
    f.data->jokerPointLimit = 300;
    f.data->currentJokerCards = 1;
    f.Raise("OnGetNewJoker");
    // The board is Busy as soon as the event returns, before any frame has run, and stays so until
    // the sequence hands it back.
    EXPECT_EQ(f.data->gameAction, GameAction::Busy);
    EXPECT_TRUE(display.IsGetJokerProcess());
    const float started = Gauge();  // its first step ran inside the handler
    // The gauge climbs from the 0.8 it showed, not from the new 50 / 300: one step of 0.6 / 60 =
    // 0.01 makes 0.81.
    EXPECT_NEAR(started, 0.8f + 0.6f / 60.0f, 1e-5f);

    f.t.Frames(1);
    EXPECT_NEAR(Gauge(), started + 0.6f / 60.0f, 1e-5f) << "rises at 0.6 per second";
    EXPECT_EQ(f.Part<UIText>("JokerCount")->GetText(), "1") << "cards show at once";
    // Starts at 1 for the frame that already ran above.
    int frames = 1;
    while (Gauge() < 1.0f && frames < 100) {
        f.t.Frames(1);
        ++frames;
    }
    // The missing 0.2 at 0.6 per second takes a third of a second, or 20 frames, with two frames
    // of tolerance for the step inside the handler and for rounding.
    EXPECT_NEAR(frames / 60.0, 0.2 / 0.6, 2.0 / 60.0);
    // The two waits enclose the end of the 0.7 seconds for which the gauge is held: after 0.65 it
    // is still full and the board Busy, after 0.75 both have changed.
    f.t.Seconds(0.65);
    EXPECT_EQ(Gauge(), 1.0f) << "held full";
    EXPECT_EQ(f.data->gameAction, GameAction::Busy);
    f.t.Seconds(0.1);
    EXPECT_EQ(f.data->gameAction, GameAction::HighscoreGame);
    EXPECT_FALSE(display.IsGetJokerProcess());
    EXPECT_LT(Gauge(), 0.02f) << "emptied, counting up again";
    f.t.Seconds(1.0);
    EXPECT_EQ(display.JokerPointsDisplayValue(), 50);
    // Measured against the new limit of 300, which replaced the 250 the gauge started with.
    EXPECT_FLOAT_EQ(Gauge(), 50.0f / 300.0f);
}

TEST_F(HighscoreGameTest, TheJokerSequencePlaysItsTwoSoundsAtTheirMoments) {
    Show();
    f.Raise("OnGetNewJoker");
    // The handler itself plays nothing; the first sound comes with the next frame.
    EXPECT_TRUE(Sounds().empty());
    f.t.Frames(1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"joker"});
    // The waits set a window for the second sound: it comes later than about 1.07 seconds after
    // the event and no later than about 1.17. From an empty gauge that falls within the 1.67
    // seconds of filling.
    f.t.Seconds(1.05);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"joker"});
    f.t.Seconds(0.1);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"joker", "jokerCard"}));
    f.t.Seconds(1.0);
    EXPECT_EQ(Sounds().size(), 2u) << "once per sequence";
}

TEST_F(HighscoreGameTest, WithSoundOffTheJokerSequenceIsSilent) {
    GameState::SetIsSoundEnabled(0);
    UIHighscoreGame& display = Show();
    f.Raise("OnGetNewJoker");
    f.t.Seconds(2.5);  // from an empty gauge: 1/0.6 s filling, 0.7 s full
    // Calling the two methods directly shows that they keep to the setting themselves, whether or
    // not the sequence reaches them.
    display.PlayJokerSound();
    display.PlayJokerCardSound();
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(f.data->gameAction, GameAction::HighscoreGame);
}

TEST_F(HighscoreGameTest, TheButtonsOpenTheJokerMenuAndTheTutorialAndPause) {
    Show();
    f.Click("JokerMenuButton");
    f.Click("TutorialButton");
    f.Click("PauseButton");
    EXPECT_EQ(f.log->Count("OnJokerMenu"), 1);
    EXPECT_EQ(f.log->Count("OnTutorial"), 1);
    EXPECT_EQ(f.log->Count("OnPauseGame"), 1);
    // Each click also raises the common button event, so three buttons make three.
    EXPECT_EQ(f.log->Count("OnEnterButton"), 3);
}

}  // namespace
}  // namespace pz::test
