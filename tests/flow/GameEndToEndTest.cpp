/*
 * Plays the game as a separate process: each test sends script commands, such as button clicks,
 * tile clicks and frame steps, and checks the JSON state that comes back. StartGame takes a
 * process from the main menu to a ready board, and PlayTurn then takes one turn from the state it
 * is given and returns the next one. Runs within a test share a data directory, which is how a
 * saved game can be continued by a second process.
 */
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "support/GameProcess.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The real binary on a private data directory, played through its script.
class GameEndToEndTest : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id keep tests that run at the same time apart. A directory left
        // behind under the same name is removed first, so each test starts without a save or a
        // record.
        dir = fs::temp_directory_path() /
              ("plazora-e2e-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Set before a game is started, because a child process takes over its environment at
        // launch.
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The data path is the same for each call in a test, so a second run finds what the first one
    // saved. Only the seed differs.
    std::unique_ptr<GameProcess> Start(std::uint64_t seed) {
        return std::make_unique<GameProcess>(
            dir / "data", std::vector<std::string>{"--seed", std::to_string(seed)});
    }

    static std::string Action(const json& state) {
        return state["sharedGameData"]["gameAction"].get<std::string>();
    }

    // Polls every tenth of a game second until `done` holds.

    static json WaitForAction(GameProcess& game, const std::string& action, double seconds = 30.0) {
        return game.WaitFor([&](const json& s) { return Action(s) == action; }, seconds);
    }

    // The grid entry is tested first, since the state has none outside a game and the flags could
    // not be read then.
    static bool BoardReady(const json& state) {
        return state.contains("grid") && state["grid"]["isInitialized"].get<bool>() &&
               state["grid"]["isNextTileReady"].get<bool>() &&
               state["grid"]["isMergeProcessComplete"].get<bool>();
    }

    static bool Shows(const json& state, const std::string& screen) {
        if (!state.contains("screens"))
            return false;
        for (const auto& name : state["screens"]) {
            if (name == screen)
                return true;
        }
        return false;
    }

    // From the main menu into a running game, answering the tutorial hint
    // when it comes.
    static json StartGame(GameProcess& game, const std::string& button, bool answerHintYes) {
        // The action alone is not enough: the menu screen must also be listed before its button is
        // clicked.
        game.WaitFor(
            [](const json& s) { return Action(s) == "MainMenu" && Shows(s, "UIMainMenu"); });
        game.Send("click-button " + button);
        json state = game.WaitFor(
            [](const json& s) { return Action(s) == "HighscoreGame" || Action(s) == "Tutorial"; });
        // The Tutorial action covers both the hint and the tutorial itself, so the screen shown
        // tells them apart. Once the hint has been answered, a later game goes straight to
        // HighscoreGame and skips this block.
        if (Action(state) == "Tutorial" && Shows(state, "UITutorialHint")) {
            game.Send(answerHintYes ? "click-button HintYesButton" : "click-button HintNoButton");
            if (answerHintYes) {
                state = game.WaitFor([](const json& s) {
                    return Action(s) == "Tutorial" && Shows(s, "UITutorial");
                });
                game.Send("click-button TutorialCloseButton");
            }
            state = WaitForAction(game, "HighscoreGame");
        }
        return game.WaitFor(BoardReady);
    }

    // One turn on a random free tile; returns the state once the board is
    // ready again (or the game is over).
    static json PlayTurn(GameProcess& game, std::mt19937& random, const json& before) {
        // Collects the indices of free tiles, which are marked -1. The caller must pass the latest
        // state, or the pick may fall on a tile that has been filled since.
        std::vector<int> free;
        const auto& tiles = before["grid"]["tiles"];
        for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
            if (tiles[i] == -1)
                free.push_back(i);
        }
        if (free.empty()) {
            ADD_FAILURE() << "a full board is still running";
            return before;
        }
        const int pick =
            free[std::uniform_int_distribution<int>(0, static_cast<int>(free.size()) - 1)(random)];
        // The flat index is split into two coordinates for a board five tiles wide: a pick of 13
        // is sent as "2 3".
        game.Send("click-tile " + std::to_string(pick / 5) + " " + std::to_string(pick % 5));
        // Lets the click take effect first. Otherwise the wait below could be met by the board
        // that was still ready before the turn.
        game.Send("frames 2");
        game.WaitFor([](const json& s) {
            return Action(s) == "GameOver" || (Action(s) == "HighscoreGame" && BoardReady(s));
        });
        game.Send("frames 3");  // the turn's save comes a few frames after the chain
        return game.Dump().value_or(json::object());
    }
};

// The random picks have a fixed seed, as the game has. The limit of 300 turns ends the loop if the
// game never does, and the assertion after it then reports the failure.
TEST_F(GameEndToEndTest, WholeGameToGameOverUpdatesTheRecordAndClosesContinue) {
    auto game = Start(7);
    json state = StartGame(*game, "NewGameButton", false);
    EXPECT_TRUE(state["gameState"]["hasSeenTutorialHint"].get<bool>());
    std::mt19937 random(7);
    int turns = 0;
    while (Action(state) != "GameOver" && turns < 300) {
        state = PlayTurn(*game, random, state);
        ++turns;
        if (Action(state) == "HighscoreGame") {
            // Every finished turn is saved and can be continued.
            EXPECT_TRUE(state["gameState"]["isGameSaved"].get<bool>()) << "after turn " << turns;
        }
    }
    ASSERT_EQ(Action(state), "GameOver") << "no game over after " << turns << " turns";
    state = WaitForAction(*game, "GameOver");
    const int population = state["sharedGameData"]["populationScore"].get<int>();
    EXPECT_GT(population, 0);
    EXPECT_FALSE(state["gameState"]["isGameSaved"].get<bool>());
    // The data directory started empty, so the first score becomes the record whatever its value.
    EXPECT_EQ(state["gameState"]["highscoreValue"].get<int>(), population);
    EXPECT_EQ(state["gameState"]["highscoreRank"].get<int>(), -1);
    EXPECT_TRUE(Shows(state, "UIGameOver"));

    game->Send("key Escape");  // ignored on the game-over screen
    game->Send("wait 0.5");
    EXPECT_EQ(Action(*game->Dump()), "GameOver");

    game->Send("click-button GameOverContinueButton");
    state = WaitForAction(*game, "MainMenu");
    EXPECT_FALSE(state.contains("grid"));
    EXPECT_FALSE(state["gameState"]["isGameSaved"].get<bool>());
    // The continue button does nothing now.
    game->Send("click-button ContinueButton");
    game->Send("wait 1");
    EXPECT_EQ(Action(*game->Dump()), "MainMenu");
    game->Send("quit");
    EXPECT_EQ(game->Finish(), 0);
}

TEST_F(GameEndToEndTest, GameLeftWithEscapeContinuesInTheNextRun) {
    // Declared outside the block, because the state must outlast the first process. The block ends
    // that process before the second one opens the same data directory.
    json saved;
    {
        auto game = Start(21);
        json state = StartGame(*game, "NewGameButton", true);
        std::mt19937 random(21);
        // Stops early if the game ends within the four turns, since a finished game leaves nothing
        // to continue.
        for (int i = 0; i < 4 && Action(state) == "HighscoreGame"; ++i) {
            state = PlayTurn(*game, random, state);
        }
        ASSERT_EQ(Action(state), "HighscoreGame");
        saved = state;
        game->Send("key Escape");
        state = WaitForAction(*game, "MainMenu");
        EXPECT_FALSE(state.contains("grid"));
        EXPECT_TRUE(state["gameState"]["isGameSaved"].get<bool>());
        game->Send("quit");
        ASSERT_EQ(game->Finish(), 0);
    }
    // The seed differs from the first run's 21, so equal tiles and next blocks point to the save
    // and not to the same random sequence.
    auto game = Start(99);
    json state = StartGame(*game, "ContinueButton", false);
    EXPECT_EQ(state["grid"]["tiles"], saved["grid"]["tiles"]);
    EXPECT_EQ(state["grid"]["nextBlocks"], saved["grid"]["nextBlocks"]);
    for (const char* counter :
         {"populationScore", "currentJokerCards", "currentJokerPoints", "jokerPointLimit"}) {
        EXPECT_EQ(state["sharedGameData"][counter], saved["sharedGameData"][counter]) << counter;
    }
    game->Send("quit");
    EXPECT_EQ(game->Finish(), 0);
}

TEST_F(GameEndToEndTest, JokerBoughtAndPlaced) {
    auto game = Start(5);
    json state = StartGame(*game, "NewGameButton", false);
    const int cards = state["sharedGameData"]["currentJokerCards"].get<int>();
    ASSERT_GE(cards, 1);
    game->Send("click-button JokerMenuButton");
    state = WaitForAction(*game, "JokerMenu");
    // A cottage costs one card.
    game->Send("click-button JokerBuildingButton_1");
    // The bought cottage has to be the next block, value 1, before a turn is played. A ready board
    // alone could still hold the old next block.
    state = game->WaitFor([](const json& s) {
        return Action(s) == "HighscoreGame" && BoardReady(s) && s["grid"]["nextBlocks"][0] == 1;
    });
    EXPECT_LT(state["sharedGameData"]["currentJokerCards"].get<int>(), cards);
    std::mt19937 random(5);
    state = PlayTurn(*game, random, state);
    // The placed cottage either stays a 1 or has merged with its neighbours into a 2, so both
    // values count.
    int cottages = 0;  // or what it merged into
    for (const auto& t : state["grid"]["tiles"])
        cottages += t == 1 || t == 2 ? 1 : 0;
    EXPECT_GE(cottages, 1);
    game->Send("quit");
    EXPECT_EQ(game->Finish(), 0);
}

TEST_F(GameEndToEndTest, EscapeIsIgnoredInTheMenuAndWhileBusy) {
    auto game = Start(3);
    game->WaitFor([](const json& s) { return Action(s) == "MainMenu" && Shows(s, "UIMainMenu"); });
    game->Send("key Escape");
    game->Send("wait 0.5");
    EXPECT_EQ(Action(*game->Dump()), "MainMenu");
    game->Send("click-button NewGameButton");
    // Two frames after the click the change of screen is still running, which is the Busy phase
    // the second Escape must not disturb.
    game->Send("frames 2");
    EXPECT_EQ(Action(*game->Dump()), "Busy");
    game->Send("key Escape");
    game->Send("frames 2");
    EXPECT_EQ(Action(*game->Dump()), "Busy");
    // Takes the first action after Busy, be it the hint or the game. Arriving at MainMenu would
    // mean that Escape had cancelled the new game.
    json state = game->WaitFor([](const json& s) { return Action(s) != "Busy"; });
    EXPECT_NE(Action(state), "MainMenu");
    game->Send("quit");
    EXPECT_EQ(game->Finish(), 0);
}

}  // namespace
}  // namespace pz::test
