/*
 * Checks the changes between menu, hint, tutorial, game, joker menu and game over inside the test
 * process, where tests can also reach scene objects and the shared data. A test raises an event or
 * presses a key, then steps frames until the expected action appears. Some checks come right after
 * the event with no frame between, because the action must already have changed by then. Others
 * let extra seconds pass to show that nothing more happens.
 */
#include "effects/Firework.h"
#include "flow/FlowFixture.h"
#include "platform/scene/Templates.h"
#include "platform/ui/UIText.h"
#include "ui/UI.h"
#include "ui/UIGameOver.h"

namespace pz::test {
namespace {

using GameFlowTest = FlowFixture;

TEST_F(GameFlowTest, StartsBusyAndIgnoresNewGameUntilTheMenuIsShown) {
    t.Frames(1);
    EXPECT_EQ(Action(), GameAction::Busy);
    EXPECT_EQ(Logger::GetLogLevel(), LogLevel::ERROR);
    // The event comes while the action is still Busy. The two seconds after the menu appears show
    // that it was dropped and not kept for later.
    Raise("OnNewGame");  // during the menu's fade-in
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    t.Seconds(2.0);
    EXPECT_EQ(Action(), GameAction::MainMenu);
    EXPECT_EQ(GetGame().level.Get()->grid.Get(), nullptr);
}

TEST_F(GameFlowTest, TwoNewGamesInOneFrameLoadOneLevel) {
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    Raise("OnNewGame");
    Raise("OnNewGame");
    t.Seconds(3.0);
    int grids = 0;
    // Counts the grids among the level's children, because the level's own reference names just
    // one and would hide a second.
    for (const auto& child : GetGame().level.Get()->GetSceneObject().Children()) {
        grids += child->GetComponent<Grid>() != nullptr ? 1 : 0;
    }
    EXPECT_EQ(grids, 1);
}

TEST_F(GameFlowTest, TheHintComesOnceThenGamesGoStraightIn) {
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    Raise("OnNewGame");
    ASSERT_TRUE(RunUntilAction(GameAction::Tutorial));
    Raise("OnTutorialHintYes");
    EXPECT_TRUE(GameState::HasSeenTutorialHint());
    ASSERT_TRUE(RunUntilAction(GameAction::Tutorial));
    Raise("OnTutorialClose");
    ASSERT_TRUE(RunUntilAction(GameAction::HighscoreGame));
    ASSERT_TRUE(RunUntil([&] { return BoardReady(); }));
    t.Frames(2);
    Raise("OnPauseGame");
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    Raise("OnNewGameStart");  // over the saved game
    // Waits for whichever action ends Busy, so a second hint would stop here as Tutorial and fail
    // the check below. The event must set Busy at once, or the wait would end in the main menu.
    ASSERT_TRUE(RunUntil([&] { return Action() != GameAction::Busy; }));
    EXPECT_EQ(Action(), GameAction::HighscoreGame);
}

TEST_F(GameFlowTest, EscapePausesAnIdleRunningGameAndClosesDialogs) {
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    Raise("OnPauseGame");
    t.Frames(5);
    EXPECT_EQ(Action(), GameAction::MainMenu);
    StartNewGame();
    // The board busy with a turn: the pause does nothing.
    data->isGridReady = false;
    // No frame runs before the check, so an accepted pause would already show as Busy.
    Raise("OnPauseGame");
    EXPECT_EQ(Action(), GameAction::HighscoreGame);
    // In the joker menu Escape goes back to the game, as its Back button does.
    Raise("OnJokerMenu");
    ASSERT_TRUE(RunUntilAction(GameAction::JokerMenu));
    t.Frames(2);
    Raise("OnPauseGame");
    ASSERT_TRUE(RunUntilAction(GameAction::HighscoreGame));
    EXPECT_NE(GetGrid(), nullptr);
    // So does it from the tutorial.
    Raise("OnTutorial");
    ASSERT_TRUE(RunUntilAction(GameAction::Tutorial));
    t.Frames(2);
    Raise("OnPauseGame");
    ASSERT_TRUE(RunUntilAction(GameAction::HighscoreGame));
    EXPECT_NE(GetGrid(), nullptr);
    t.Frames(2);
    // The earlier steps raise the pause event directly. This one goes through the key, and so also
    // covers the way from input to event.
    t.engine.GetInput().PressKey("Escape");
    t.Frames(1);
    EXPECT_EQ(Action(), GameAction::Busy);
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    EXPECT_EQ(GetGrid(), nullptr);
    EXPECT_TRUE(GameState::IsGameSaved());
}

TEST_F(GameFlowTest, EscapeAnswersTheTutorialHintNo) {
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    Raise("OnNewGame");
    ASSERT_TRUE(RunUntilAction(GameAction::Tutorial));
    // Unlike the hint's "no" event, the key has to be noticed by a running frame, which the wait
    // below supplies.
    t.engine.GetInput().PressKey("Escape");
    ASSERT_TRUE(RunUntilAction(GameAction::HighscoreGame));
    EXPECT_TRUE(GameState::HasSeenTutorialHint());
    EXPECT_NE(GetGrid(), nullptr);
}

TEST_F(GameFlowTest, GameOverRecordsTheScoreAndLeavingRemovesTheFireworkFirst) {
    StartNewGame();
    // Written straight into the shared data, so the score is known without playing. The record is
    // stored as soon as the event is raised, before the game-over screen appears.
    data->populationScore = 4321;
    Raise("OnGameOver");
    EXPECT_EQ(Action(), GameAction::Busy);
    EXPECT_EQ(GameState::LoadHighscoreValue(), 4321);
    ASSERT_NE(GetGame().firework.Get(), nullptr);
    ASSERT_TRUE(RunUntilAction(GameAction::GameOver));
    EXPECT_FALSE(GameState::IsGameSaved());
    Raise("OnHighscoreGameFinished");
    // One frame is enough for the firework to go, while the grid must still be there. This pins
    // the order in which the two are removed.
    t.Frames(1);
    EXPECT_EQ(GetGame().firework.Get(), nullptr);
    EXPECT_NE(GetGrid(), nullptr);  // the level goes only after its fall-away
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    EXPECT_EQ(GetGrid(), nullptr);
    EXPECT_FALSE(GameState::IsGameSaved());
}

// The game-over screen against the record stored before the game ended
// (-1: none yet, the first game ever).
struct RecordCase {
    const char* name;
    int recordBefore;
    int score;
    std::string text;
    int recordAfter;
};

// GoogleTest finds this by argument lookup and prints the case's name when a test fails, in place
// of the raw bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class GameOverRecordFlow : public FlowFixture, public ::testing::WithParamInterface<RecordCase> {};

// A record of 500 stays for scores of 300 and 500 and gives way to 700. With no record stored, 300
// is already a new one.
TEST_P(GameOverRecordFlow, OnlyABeatenRecordIsANewOne) {
    const RecordCase& c = GetParam();
    // With -1 nothing is written, so the store stays as empty as before a first game.
    if (c.recordBefore >= 0) {
        GameState::SaveHighscoreValue(c.recordBefore);
    }
    StartNewGame();
    data->populationScore = c.score;
    Raise("OnGameOver");
    ASSERT_TRUE(RunUntilAction(GameAction::GameOver));
    const UIGameOver* screen = nullptr;
    for (const UI::ListedScreen& entry : GetGame().ui.Get()->ActiveUIEntities()) {
        // The exact type is compared first, which makes the static_cast below valid.
        if (entry.type == typeid(UIGameOver)) {
            screen = static_cast<const UIGameOver*>(entry.screen.Get());
        }
    }
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->recordText.Get()->GetText(), c.text);
    EXPECT_EQ(GameState::LoadHighscoreValue(), c.recordAfter);
}

INSTANTIATE_TEST_SUITE_P(Records, GameOverRecordFlow,
                         ::testing::Values(RecordCase{"Below", 500, 300, "Your record: 500", 500},
                                           RecordCase{"Equal", 500, 500, "Your record: 500", 500},
                                           RecordCase{"Above", 500, 700, "New record!", 700},
                                           RecordCase{"FirstGameEver", -1, 300, "New record!",
                                                      300}),
                         [](const auto& info) { return std::string(info.param.name); });

// The screen's button responds from the moment it takes clicks, while the
// population still counts up.
TEST_F(GameFlowTest, TheWayBackFromGameOverWorksAsSoonAsTheScreenIsShown) {
    StartNewGame();
    data->populationScore = 40000;
    Raise("OnGameOver");
    // Waits for the screen itself and not for the action, to catch the earliest moment at which it
    // counts as shown.
    ASSERT_TRUE(RunUntil([&] {
        const UIGameOver* screen = GetGame().ui.Get()->Shown<UIGameOver>();
        return screen != nullptr && screen->IsShown();
    }));
    t.Frames(1);
    EXPECT_EQ(Action(), GameAction::GameOver);
    // The large score keeps the count running long enough: the displayed value must still be below
    // 40000 when the player leaves.
    EXPECT_LT(GetGame().ui.Get()->Shown<UIGameOver>()->DisplayValue(), 40000) << "still counting";
    Raise("OnHighscoreGameFinished");
    // The limit is five seconds instead of the usual thirty, so a way back that is held up for
    // long fails.
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu, 5.0));
}

TEST_F(GameFlowTest, GameOverDuringTheJokerAnimationStillEnds) {
    StartNewGame();
    // Both events are raised in the same frame, so the joker sequence is still under way when the
    // game ends. The five seconds at the end give it time to finish, and it must not replace
    // GameOver with another action.
    Raise("OnGetNewJoker");  // the in-game display's sequence sets Busy for a while
    Raise("OnGameOver");
    ASSERT_TRUE(RunUntilAction(GameAction::GameOver));
    t.Seconds(5.0);
    EXPECT_EQ(Action(), GameAction::GameOver);
}

// Every template is built before the first frame, so no frame of a game
// pays for building one: through the hint, a game, the joker menu, game
// over and back to the menu, nothing more is built.
TEST_F(GameFlowTest, NoFrameOfAGameBuildsATemplate) {
    Templates& templates = t.engine.GetTemplates();
    // Taken after SetUp's first frame. Equal counts show that each registered template is built by
    // then, and the same count at the end shows that none was built during play.
    const std::size_t built = templates.BuiltCount();
    EXPECT_EQ(built, templates.RegisteredCount());
    StartNewGame();
    Raise("OnJokerMenu");
    t.Seconds(1.0);
    Raise("OnJokerMenuCancel");
    t.Seconds(1.0);
    Raise("OnGameOver");
    ASSERT_TRUE(RunUntilAction(GameAction::GameOver));
    Raise("OnHighscoreGameFinished");
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    Raise("OnTutorial");
    t.Seconds(1.0);
    EXPECT_EQ(templates.BuiltCount(), built);
}

TEST_F(GameFlowTest, ObjectCountReturnsToItsBaselineInTheMenu) {
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    // Lets the menu settle before counting, so objects still on their way out do not raise the
    // baseline. The wait after the pause does the same for what the game leaves behind.
    t.Seconds(1.0);
    const std::size_t baseline = t.GetScene().LiveObjectCount();
    StartNewGame();
    Raise("OnPauseGame");
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    t.Seconds(3.0);
    EXPECT_EQ(t.GetScene().LiveObjectCount(), baseline);
}

}  // namespace
}  // namespace pz::test
