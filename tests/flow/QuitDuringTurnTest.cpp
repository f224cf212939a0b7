// The game asked to quit while a turn runs: by a signal, the script, a
// reader that went away, Ctrl+Q in the window, or the display dying. The
// turn the player started is kept (or, for the display, the turn before).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameState.h"
#include "platform/base/Console.h"
#include "platform/store/KeyValueStore.h"
#include "support/GameProcess.h"
#include "support/SavedGame.h"
#include "support/ShellOutput.h"
#include "support/XvfbSession.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::chrono::seconds kExitTimeout{60};
constexpr int kRowLength = 5;

std::string Action(const json& state) {
    return state["sharedGameData"]["gameAction"].get<std::string>();
}

bool BoardWaits(const json& s) {
    return Action(s) == "HighscoreGame" && s.contains("grid") &&
           s["grid"]["isInitialized"].get<bool>() && s["grid"]["isNextTileReady"].get<bool>() &&
           s["grid"]["isMergeProcessComplete"].get<bool>() && s["grid"]["nextBlocks"].size() == 3;
}

// Tiles of type `type` connected to `start` through tiles of that type, as
// if `start` held it too.
int GroupSize(const json& tiles, int start, int type) {
    std::vector<int> group{start};
    for (std::size_t i = 0; i < group.size(); ++i) {
        const int x = group[i] / kRowLength;
        const int z = group[i] % kRowLength;
        const int neighbours[][2] = {{x + 1, z}, {x - 1, z}, {x, z + 1}, {x, z - 1}};
        for (const auto& n : neighbours) {
            const int index = n[0] * kRowLength + n[1];
            if (n[0] < 0 || n[0] >= kRowLength || n[1] < 0 || n[1] >= kRowLength ||
                tiles[index] != type ||
                std::find(group.begin(), group.end(), index) != group.end()) {
                continue;
            }
            group.push_back(index);
        }
    }
    return static_cast<int>(group.size());
}

// A free tile where the queue's head merges, else the first free tile.
int MergingTile(const json& state, bool& merges) {
    const json& tiles = state["grid"]["tiles"];
    const int head = state["grid"]["nextBlocks"][0].get<int>();
    int firstFree = -1;
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
        if (tiles[i] != -1) {
            continue;
        }
        firstFree = firstFree < 0 ? i : firstFree;
        if (GroupSize(tiles, i, head) >= 3) {
            merges = true;
            return i;
        }
    }
    merges = false;
    return firstFree;
}

std::string ClickTile(int tile) {
    return "click-tile " + std::to_string(tile / kRowLength) + " " +
           std::to_string(tile % kRowLength);
}

SavedGame StoredGame(const fs::path& file) {
    std::ostringstream out;
    Console console(out, out);
    console.SetEcho(false);
    KeyValueStore store(file, console);
    GameState::Attach(&store);
    const SavedGame saved = SavedGame::FromStore();
    GameState::Attach(nullptr);
    return saved;
}

// The real binary on a fresh data directory for each start.
class QuitTestBase : public ::testing::Test {
  protected:
    fs::path dir;
    int starts = 0;
    void (*previousPipeHandler)(int) = SIG_DFL;

    void SetUp() override {
        // A game that ended early must fail the test, not kill it on the
        // next line sent to its script.
        previousPipeHandler = std::signal(SIGPIPE, SIG_IGN);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir = fs::temp_directory_path() / ("plazora-quit-" + name + "-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    void TearDown() override {
        std::signal(SIGPIPE, previousPipeHandler);
        if (!HasFailure()) {
            fs::remove_all(dir);
        }
    }

    fs::path DataDir() const { return dir / ("data" + std::to_string(starts)); }

    json WaitFor(GameProcess& game, const std::function<bool(const json&)>& done) {
        return game.WaitFor(done, 60.0);
    }

    // A new game, then turns without merges until the head of the queue can
    // merge; the same seed always plays the same way. The board waiting for
    // that click, and the tile.
    std::pair<json, int> UpToAMergingClick(GameProcess& game) {
        json state =
            WaitFor(game, [](const json& s) { return Action(s) == "Tutorial" || BoardWaits(s); });
        if (Action(state) == "Tutorial") {
            game.Send("click-button HintNoButton");
        }
        state = WaitFor(game, BoardWaits);
        for (int turn = 0; turn < 20 && state.contains("grid"); ++turn) {
            bool merges = false;
            const int tile = MergingTile(state, merges);
            if (merges) {
                return {state, tile};
            }
            game.Send(ClickTile(tile));
            game.Send("frames 3");
            state = WaitFor(game, BoardWaits);
        }
        ADD_FAILURE() << "no merging click came up";
        return {state, -1};
    }

    // The board the merging turn leaves when it is watched to its end.
    SavedGame TurnWatchedToItsEnd(const std::vector<std::string>& args, bool headless) {
        ++starts;
        GameProcess game(DataDir(), args, headless);
        const auto [before, tile] = UpToAMergingClick(game);
        game.Send(ClickTile(tile));
        game.Send("frames 3");
        const json after = WaitFor(game, BoardWaits);
        EXPECT_NE(after["grid"]["tiles"], before["grid"]["tiles"]);
        SavedGame board;
        EXPECT_TRUE(SavedGame::FromDump(after, board));
        game.Send("quit");
        EXPECT_EQ(game.Finish(), 0);
        return board;
    }

    // Clicks the merging tile and, two frames into its turn, asks the game
    // to quit through `quit`; the exit code. The chain still runs then.
    int QuitDuringTheTurn(const std::vector<std::string>& args, bool headless,
                          const std::function<void(GameProcess&)>& quit,
                          std::string* errors = nullptr) {
        ++starts;
        GameProcess game(DataDir(), args, headless);
        const int tile = UpToAMergingClick(game).second;
        if (tile < 0) {
            return -1;
        }
        game.Send(ClickTile(tile));
        game.Send("frames 2");
        const auto during = game.Dump();
        EXPECT_TRUE(during && !(*during)["grid"]["isMergeProcessComplete"].get<bool>())
            << "the turn was over before the quit";
        quit(game);
        const std::optional<int> code = game.WaitForExit(kExitTimeout);
        EXPECT_TRUE(code.has_value()) << "the game did not end";
        if (errors != nullptr) {
            *errors = game.Errors();
        }
        if (!code) {
            game.Kill();
            return -1;
        }
        return *code;
    }
};

struct QuitCase {
    const char* name;
    std::function<void(GameProcess&)> quit;
};

void PrintTo(const QuitCase& c, std::ostream* os) {
    *os << c.name;
}

class QuitDuringTurnTest : public QuitTestBase, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitDuringTurnTest, TheTurnIsCompletedAndSavedBeforeTheGameEnds) {
    const std::vector<std::string> args{"--seed", "8", "--quickstart"};
    const SavedGame watched = TurnWatchedToItsEnd(args, true);
    std::string errors;
    EXPECT_EQ(QuitDuringTheTurn(args, true, GetParam().quit, &errors), 0) << errors;
    const SavedGame stored = StoredGame(DataDir() / "plazora.db");
    EXPECT_TRUE(stored.SameBoard(watched))
        << "stored " << stored.Describe() << "\nwatched " << watched.Describe();
    EXPECT_EQ(stored.isGameSaved, !watched.IsFull());
}

INSTANTIATE_TEST_SUITE_P(
    Quits, QuitDuringTurnTest,
    ::testing::Values(QuitCase{"Sigterm", [](GameProcess& g) { g.Signal(SIGTERM); }},
                      QuitCase{"Sigint", [](GameProcess& g) { g.Signal(SIGINT); }},
                      QuitCase{"Sighup", [](GameProcess& g) { g.Signal(SIGHUP); }},
                      QuitCase{"QuitCommand", [](GameProcess& g) { g.Send("quit"); }},
                      // The reader goes; the next dump has nowhere to go.
                      QuitCase{"OutputClosed",
                               [](GameProcess& g) {
                                   g.CloseOutput();
                                   g.Send("dump");
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// The same in the window, where the window library would have taken the
// signals, and from the keyboard.
class GuiQuitDuringTurnTest : public QuitTestBase {
  protected:
    void SetUp() override {
        std::string error;
        if (SharedDisplay(error) == nullptr) {
            GTEST_FAIL() << "the window tests need Xvfb (scripts/install-deps installs it): "
                         << error;
        }
        QuitTestBase::SetUp();
    }
    // Only while the game is known to run: a search that waits for the
    // window would wait for ever once it is gone.
    static std::string GameWindow() {
        return ShellOutput("xdotool search --name '^Plazora$' | head -1");
    }
};

TEST_F(GuiQuitDuringTurnTest, SigtermAndCtrlQKeepTheTurn) {
    const std::vector<std::string> args{"--seed",       "8",  "--quickstart", "--size", "800x500",
                                        "--frame-time", "0.1"};
    const SavedGame watched = TurnWatchedToItsEnd(args, false);
    const std::function<void(GameProcess&)> quits[] = {
        [](GameProcess& g) { g.Signal(SIGTERM); },
        [](GameProcess& g) {
            ShellOutput("xdotool key --window " + GameWindow() + " ctrl+q");
            g.Send("frames 1");
        },
    };
    for (const auto& quit : quits) {
        std::string errors;
        EXPECT_EQ(QuitDuringTheTurn(args, false, quit, &errors), 0) << errors;
        const SavedGame stored = StoredGame(DataDir() / "plazora.db");
        EXPECT_TRUE(stored.SameBoard(watched))
            << "start " << starts << ": stored " << stored.Describe() << "\nwatched "
            << watched.Describe();
    }
}

// The X server drops the game's connection: one line, status 1, and the
// store holds the last completed turn.
TEST_F(GuiQuitDuringTurnTest, AKilledWindowEndsWithOneLineAndTheSaveIntact) {
    ++starts;
    GameProcess game(DataDir(),
                     {"--seed", "8", "--quickstart", "--size", "800x500", "--frame-time", "0.1"},
                     false);
    const json state = UpToAMergingClick(game).first;
    SavedGame board;
    ASSERT_TRUE(SavedGame::FromDump(state, board));
    game.Send("frames 3");
    game.Dump();
    ShellOutput("xdotool windowkill " + GameWindow());
    game.Send("frames 3");
    const std::optional<int> code = game.WaitForExit(kExitTimeout);
    ASSERT_TRUE(code.has_value()) << "the game did not end";
    EXPECT_EQ(*code, 1);
    const std::string errors = game.Errors();
    EXPECT_NE(errors.find("the connection to the display was lost"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("X connection"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("XIO"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("AL lib"), std::string::npos) << errors;
    const SavedGame stored = StoredGame(DataDir() / "plazora.db");
    EXPECT_TRUE(stored.SameBoard(board))
        << "stored " << stored.Describe() << "\nshown " << board.Describe();
    EXPECT_TRUE(stored.isGameSaved);
}

}  // namespace
}  // namespace pz::test
