/*
 * Checks when starting a new game asks for confirmation first, and what each answer does to the
 * saved city. The fixture plays and pauses a game to get a saved city, then raises the new game
 * event and waits for the question. The parameterized test runs one answer per case and follows
 * either the path where a new game starts or the one where the menu stays and the city can be
 * continued. The remaining tests cover the initial focus and the two situations in which no
 * question appears.
 */
#include "flow/FlowFixture.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiSystem.h"
#include "ui/UI.h"
#include "ui/UINewGameQuestion.h"

namespace pz::test {
namespace {

// Has to stay above the population a fresh board starts with, because the tests tell the two
// cities apart by a less-than comparison.
constexpr int kSavedPopulation = 900;

class NewGameQuestionTest : public FlowFixture {
  protected:
    bool Asking() { return GetGame().ui.Get()->IsShown<UINewGameQuestion>(); }

    // A game played and paused: the menu with a saved, continuable city.
    void SavedCityInTheMenu() {
        StartNewGame();
        Raise("OnPauseGame");
        ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
        // Written only once the menu is back, so a score stored while the game was played or
        // paused cannot replace it.
        GameState::SavePopulationScore(kSavedPopulation);
        ASSERT_TRUE(GameState::IsGameSaved());
    }

    void AskNewGame() {
        Raise("OnNewGame");
        // The menu action already holds before the event is handled, so the wait also needs the
        // question to be shown.
        ASSERT_TRUE(RunUntil([&] { return Action() == GameAction::MainMenu && Asking(); }));
        t.Frames(1);
    }
};

// How the player answers the question, and what that does to the saved city.
struct AnswerCase {
    const char* name;
    // A plain function pointer, so the answers cannot capture anything: the cases are built before
    // a fixture exists, and the running test passes itself and its engine in.
    void (*answer)(NewGameQuestionTest& test, TestEngine& t);
    bool startsNewGame;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

// The using-declaration makes Raise public here, for the answer lambdas outside the class. Their
// downcast to this type is valid because the test body passes its own *this.
class NewGameAnswer : public NewGameQuestionTest, public ::testing::WithParamInterface<AnswerCase> {
  public:
    using NewGameQuestionTest::Raise;
};

TEST_P(NewGameAnswer, OnlyStartGivesUpTheSavedCity) {
    const AnswerCase& c = GetParam();
    SavedCityInTheMenu();
    AskNewGame();
    c.answer(*this, t);
    if (c.startsNewGame) {
        ASSERT_TRUE(
            RunUntil([&] { return Action() == GameAction::HighscoreGame && BoardReady(); }));
        // A fresh board's own start, not the saved city's.
        EXPECT_LT(data->populationScore, kSavedPopulation);
        // The store is checked as well as the running game, since the old score could survive
        // there and come back on a later continue.
        EXPECT_LT(GameState::LoadPopulationScore(), kSavedPopulation);
        EXPECT_FALSE(Asking());
    } else {
        ASSERT_TRUE(RunUntil([&] { return Action() == GameAction::MainMenu && !Asking(); }));
        // A game started by mistake would need time to show, so two seconds pass before the menu,
        // the missing grid and the store are checked.
        t.Seconds(2.0);
        EXPECT_EQ(Action(), GameAction::MainMenu);
        EXPECT_EQ(GetGrid(), nullptr);
        EXPECT_TRUE(GameState::IsGameSaved());
        EXPECT_EQ(GameState::LoadPopulationScore(), kSavedPopulation);
        // Continuing proves that the city can still be loaded, not merely that its score is in the
        // store.
        Raise("OnContinueGame");
        ASSERT_TRUE(RunUntil([&] { return Action() == GameAction::HighscoreGame; }));
        EXPECT_EQ(data->populationScore, kSavedPopulation);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NewGameAnswer,
    ::testing::Values(AnswerCase{"Cancel",
                                 [](NewGameQuestionTest& test, TestEngine&) {
                                     static_cast<NewGameAnswer&>(test).Raise("OnNewGameCancel");
                                 },
                                 false},
                      AnswerCase{"Escape",
                                 [](NewGameQuestionTest&, TestEngine& t) {
                                     t.engine.GetInput().PressKey("Escape");
                                 },
                                 false},
                      // Cancel holds the focus: the key that presses the focused button cancels.
                      AnswerCase{"Return",
                                 [](NewGameQuestionTest&, TestEngine& t) {
                                     t.engine.GetInput().PressKey("Return");
                                 },
                                 false},
                      AnswerCase{"AnotherNewGame",
                                 [](NewGameQuestionTest& test, TestEngine& t) {
                                     // A second new game request while the question is open must
                                     // not count as a yes. After two seconds the question is
                                     // cancelled, and the checks are the same as for Cancel.
                                     static_cast<NewGameAnswer&>(test).Raise("OnNewGame");
                                     t.Seconds(2.0);
                                     static_cast<NewGameAnswer&>(test).Raise("OnNewGameCancel");
                                 },
                                 false},
                      AnswerCase{"Start",
                                 [](NewGameQuestionTest& test, TestEngine&) {
                                     static_cast<NewGameAnswer&>(test).Raise("OnNewGameStart");
                                 },
                                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewGameQuestionTest, TheQuestionFocusesCancel) {
    SavedCityInTheMenu();
    AskNewGame();
    const SceneObject* focused = t.engine.GetUi().FocusedObject();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->Name(), "NewGameCancelButton");
}

TEST_F(NewGameQuestionTest, WithoutASavedGameNothingIsAsked) {
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    ASSERT_FALSE(GameState::IsGameSaved());
    Raise("OnNewGame");
    // Leaving the menu for Busy is not enough: the wait ends once the game has reached some other
    // action.
    ASSERT_TRUE(
        RunUntil([&] { return Action() != GameAction::Busy && Action() != GameAction::MainMenu; }));
    EXPECT_FALSE(Asking());
    EXPECT_NE(GetGame().level.Get()->grid.Get(), nullptr);
}

TEST_F(NewGameQuestionTest, AFinishedGameIsNotAsked) {
    StartNewGame();
    Raise("OnGameOver");
    ASSERT_TRUE(RunUntilAction(GameAction::GameOver));
    Raise("OnHighscoreGameFinished");
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    Raise("OnNewGame");
    // Nobody answers here, so a question holding the game in the menu would already fail this
    // wait.
    ASSERT_TRUE(RunUntilAction(GameAction::HighscoreGame));
    EXPECT_FALSE(Asking());
}

}  // namespace
}  // namespace pz::test
