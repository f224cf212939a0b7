/*
 * Drives a level through loading, play and unloading by raising named game events and running
 * frames until an expected state or object appears. What a load did is read from the shared game
 * data and from the level's references to its surroundings and grid. The last test instead queues
 * raw input and records which event comes first.
 */
#include "flow/FlowFixture.h"
#include "flow/InputListener.h"

namespace pz::test {
namespace {

using LevelTest = FlowFixture;

struct CounterCase {
    const char* name;
    bool isNewGame;
    bool storeCounters;
    // The values expected in the game data after the load; what goes into the store beforehand is
    // fixed in the test body.
    int population, cards, points, limit;
};

// Test names and failure messages show the case, not the struct's bytes.
void PrintTo(const CounterCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelCounterTest : public FlowFixture, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(LevelCounterTest, LoadSetsTheCounters) {
    const CounterCase& c = GetParam();
    // Stored before the event is raised, so the load can find them. All four differ from a new
    // game's 0, 1, 0, 250, so reading the wrong source shows in each counter.
    if (c.storeCounters) {
        GameState::SavePopulationScore(900);
        GameState::SaveJokerCards(7);
        GameState::SaveJokerPoints(120);
        GameState::SaveJokerPointLimit(750);
    }
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    Raise(c.isNewGame ? "OnNewGame" : "OnContinueGame");
    Level& level = *GetGame().level.Get();
    // The surroundings appear before the grid, so the counters are checked while the board is
    // still to come.
    ASSERT_TRUE(RunUntil([&] { return level.environment.Get() != nullptr; }, 3.0));
    EXPECT_EQ(data->populationScore, c.population);
    EXPECT_EQ(data->currentJokerCards, c.cards);
    EXPECT_EQ(data->currentJokerPoints, c.points);
    EXPECT_EQ(data->jokerPointLimit, c.limit);
    EXPECT_TRUE(data->isRunning);
}

INSTANTIATE_TEST_SUITE_P(
    Counters, LevelCounterTest,
    ::testing::Values(CounterCase{"NewGameIgnoresTheStore", true, true, 0, 1, 0, 250},
                      CounterCase{"ContinueReadsTheStore", false, true, 900, 7, 120, 750},
                      CounterCase{"ContinueWithoutCountersGetsTheStoreDefaults", false, false, 0, 3,
                                  0, 500}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelTest, GridComesOneAndSevenTenthsSecondsAfterTheSurroundings) {
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    Raise("OnNewGame");
    Level& level = *GetGame().level.Get();
    ASSERT_TRUE(RunUntil([&] { return level.environment.Get() != nullptr; }, 3.0));
    const double start = t.engine.Time();
    ASSERT_TRUE(RunUntil([&] { return level.grid.Get() != nullptr; }, 3.0));
    // The tolerance is 1.5 / 60 = 0.025 seconds, so 1.675 to 1.725 passes: time advances in frames
    // and cannot hit 1.7 exactly.
    EXPECT_NEAR(t.engine.Time() - start, 1.7, 1.5 / 60.0);
}

TEST_F(LevelTest, UnloadLeavesNothingBehindAndClicksReachNoGrid) {
    StartNewGame();
    // This reference is used again after the return to the menu: unloading removes the level's
    // children, not the level itself.
    Level& level = *GetGame().level.Get();
    Raise("OnPauseGame");
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    EXPECT_EQ(level.GetSceneObject().ChildCount(), 0u);
    EXPECT_EQ(t.GetScene().Find("Tile_0_0"), nullptr);
    const int before = data->populationScore;
    Raise("OnLeftMouseClick");
    EXPECT_EQ(data->populationScore, before);
}

// Records the order of the two input events.
class InputOrder : public Entity {
    PZ_ENTITY(InputOrder)

  public:
    std::string order;

  protected:
    const HandlerTable& Handlers() const override {
        static const HandlerTable table =
            HandlerTable::Of<InputOrder>({{"OnLeftMouseClick", &InputOrder::OnLeftMouseClick},
                                          {"OnPauseGame", &InputOrder::OnPauseGame}});
        return table;
    }

  private:
    void OnLeftMouseClick() { order += "click;"; }
    void OnPauseGame() { order += "pause;"; }
};

TEST_F(LevelTest, ClickIsRaisedBeforeEscapeInOneFrame) {
    ASSERT_TRUE(RunUntilAction(GameAction::MainMenu));
    SceneObject& object = t.GetScene().CreateObject("Order");
    InputOrder& recorder = object.AddComponent<InputOrder>();
    recorder.listeningEvents =
        GameEvents::List(t.engine.GetAssets(), {"OnLeftMouseClick", "OnPauseGame"});
    recorder.Init();
    // All three inputs are queued before the single frame, so both events must come from that
    // frame. The exact string also fails if either is raised twice.
    t.engine.GetInput().MovePointer({5.0f, 5.0f});
    t.engine.GetInput().PressPointer();
    t.engine.GetInput().PressKey("Escape");
    t.Frames(1);
    EXPECT_EQ(recorder.order, "click;pause;");
}

}  // namespace
}  // namespace pz::test
