// A click or key while the board builds up (a new game) or comes back (a
// continued one) ends that wait at once and changes nothing else: the board,
// the queue, the counters and the save are those of the same game watched
// to the end.

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/GameProcess.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct SkipCase {
    const char* name;
    bool continued;    // a saved game continued, else a new game
    const char* skip;  // the script line that skips
    double skipAfter;  // game seconds after the menu's button
};

void PrintTo(const SkipCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Action(const json& state) {
    return state["sharedGameData"]["gameAction"].get<std::string>();
}

// The main menu shown and taking clicks.
bool InMenu(const json& state) {
    if (Action(state) != "MainMenu" || !state.contains("buttons")) {
        return false;
    }
    for (const json& button : state["buttons"]) {
        if (button["name"] == "NewGameButton" && button["interactable"].get<bool>()) {
            return true;
        }
    }
    return false;
}

bool Ready(const json& state) {
    return (Action(state) == "HighscoreGame" || Action(state) == "Tutorial") &&
           state.contains("grid") && state["grid"]["isInitialized"].get<bool>() &&
           state["grid"]["isNextTileReady"].get<bool>();
}

class SkipBuildUpTest : public ::testing::TestWithParam<SkipCase> {
  protected:
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("plazora-skip-" + std::string(GetParam().name) + "-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    // One run on its own save folder: the game settled after the load, and
    // the game time at which the board was first ready.
    struct Run {
        json settled;
        double readyAt = 0.0;
    };

    Run Play(const std::string& folder, bool skip) {
        const SkipCase& c = GetParam();
        GameProcess game(dir / folder, {"--seed", "7"});
        game.WaitFor(InMenu);
        if (c.continued) {
            // A saved game with one turn played, left with Escape.
            game.Send("click-button NewGameButton");
            game.WaitFor([](const json& s) { return Action(s) == "Tutorial"; });
            game.Send("click-button HintNoButton");
            game.WaitFor(Ready);
            game.Send("click-tile 2 2");
            game.Send("wait 4");
            game.Send("key Escape");
            game.WaitFor(InMenu);
        }
        game.Send(c.continued ? "click-button ContinueButton" : "click-button NewGameButton");
        const double start = game.Dump().value()["time"].get<double>();
        if (skip) {
            game.Send("wait " + std::to_string(c.skipAfter));
            game.Send(c.skip);
        }
        Run run;
        run.readyAt = game.WaitFor(Ready, 30.0, 0.05)["time"].get<double>() - start;
        game.Send("wait 15");
        run.settled = game.Dump().value();
        game.Send("quit");
        EXPECT_EQ(game.Finish(), 0) << game.Errors();
        return run;
    }
};

TEST_P(SkipBuildUpTest, EndsTheWaitAndLeavesTheSameGame) {
    Run watched = Play("watched", false);
    Run skipped = Play("skipped", true);
    EXPECT_LT(skipped.readyAt, watched.readyAt - 2.0)
        << "ready after " << skipped.readyAt << " s, watched " << watched.readyAt << " s";
    for (json* state : {&watched.settled, &skipped.settled}) {
        state->erase("time");
        state->erase("frame");
        // The pointer is where the skipping click left it, and the ghost
        // follows it: neither is the game.
        state->erase("pointer");
        (*state)["grid"].erase("preview");
    }
    EXPECT_EQ(skipped.settled, watched.settled);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, SkipBuildUpTest,
    ::testing::Values(SkipCase{"NewGameKeyBeforeTheBoard", false, "key space", 0.8},
                      SkipCase{"NewGameClickDuringTheBuildUp", false, "click 640 420", 2.6},
                      SkipCase{"ContinuedClickDuringTheRestore", true, "click 20 700", 2.3},
                      SkipCase{"ContinuedKeyDuringTheRestore", true, "key Return", 2.6}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pz::test
