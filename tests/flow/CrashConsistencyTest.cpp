#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameState.h"
#include "platform/base/Console.h"
#include "platform/store/KeyValueStore.h"
#include "support/GameProcess.h"
#include "support/SavedGame.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// How many times the game is killed; scripts/crash-test sets more. The
// unoptimised binary takes about five times as long per kill, so the Debug
// suite kills half as often.
int KillsWanted() {
#ifdef NDEBUG
    constexpr int kDefault = 200;
#else
    constexpr int kDefault = 100;
#endif
    const char* text = std::getenv("PLAZORA_CRASH_KILLS");
    const int wanted = text != nullptr ? std::atoi(text) : kDefault;
    return wanted > 0 ? wanted : kDefault;
}

std::string Action(const json& state) {
    return state["sharedGameData"]["gameAction"].get<std::string>();
}

bool Shows(const json& state, const std::string& screen) {
    for (const auto& name : state.value("screens", json::array())) {
        if (name == screen) {
            return true;
        }
    }
    return false;
}

std::optional<bool> ButtonEnabled(const json& state, const std::string& name) {
    for (const auto& button : state.value("buttons", json::array())) {
        if (button["name"] == name) {
            return !button["disabled"].get<bool>();
        }
    }
    return std::nullopt;
}

bool BoardSettled(const json& state) {
    return state.contains("grid") && state["grid"]["isInitialized"].get<bool>() &&
           state["grid"]["isMergeProcessComplete"].get<bool>();
}

// The chain has ended and the queue has advanced: what the turn's save holds.
bool TurnComplete(const json& state) {
    if (!BoardSettled(state) || state["grid"]["nextBlocks"].size() != SavedGame::kQueue) {
        return false;
    }
    const auto& queue = state["grid"]["nextBlocks"];
    return std::none_of(queue.begin(), queue.end(), [](const json& type) { return type < 0; });
}

// A completed turn as the store keeps it: tiles, the whole queue and the
// counters.
std::vector<int> TurnKey(const SavedGame& game) {
    std::vector<int> key(game.tiles.begin(), game.tiles.end());
    key.insert(key.end(), game.queue.begin(), game.queue.end());
    key.insert(key.end(),
               {game.population, game.jokerCards, game.jokerPoints, game.jokerPointLimit});
    return key;
}

// What the next start finds in the store file, read through a store of our
// own as the game opens it.
struct StoreLook {
    bool hasBoard = false;
    SavedGame saved;
    int gamesPlayed = 0;
    std::size_t bestGames = 0;
    std::vector<std::string> errors;
};

StoreLook LookIntoStore(const fs::path& file) {
    std::ostringstream out;
    std::ostringstream err;
    Console console(out, err);
    console.SetEcho(false);
    console.StartCapture();
    StoreLook look;
    {
        KeyValueStore store(file, console, {}, GameState::Tables());
        GameState::Attach(&store);
        look.hasBoard = store.HasKey(GameState::BlockTypeKey("Tile_0_0"));
        look.saved = SavedGame::FromStore();
        look.gamesPlayed = GameState::LoadGamesPlayed();
        look.bestGames = GameState::LoadScores().size();
        GameState::Attach(nullptr);
    }
    for (const Console::Line& line : console.Captured()) {
        if (line.channel != ConsoleChannel::Info) {
            look.errors.push_back(line.text);
        }
    }
    return look;
}

// The real binary on one data directory, played turn by turn and killed
// with SIGKILL at random moments, most of them in the frames after a
// placement, where the board is saved. After every kill the store must open
// as it is and hold the board of a turn the player saw complete.
class CrashConsistencyTest : public ::testing::Test {
  protected:
    fs::path dir;
    fs::path dataDir;
    std::mt19937 random{20240611};
    std::set<std::vector<int>> turnEnds;  // every completed turn seen in the dumps
    // The full boards the store was found with: each is one finished game,
    // which the best games count once, in the commit that saved it.
    std::set<std::vector<int>> finishedGames;
    int kills = 0;
    int killsInTurns = 0;
    int killsUnsynchronised = 0;
    int turns = 0;
    int continues = 0;
    int gameOvers = 0;
    std::size_t errorsRead = 0;
    bool runSawGameOver = false;  // after it the board only falls away
    // The turn a kill interrupted: the board before its placement and, once
    // its chain had ended, after it. Where the store was found tells how
    // close to the turn's save the kill came.
    std::optional<std::vector<int>> killedTurnBefore;
    std::optional<std::vector<int>> killedTurnAfter;
    int killsBeforeChainEnd = 0;
    int killsBetweenChainAndSave = 0;
    int killsAfterSave = 0;
    int killsInSaves = 0;          // by the hook, inside the store's commit
    int killsInGameOverSaves = 0;  // of those, in the save of a game's last turn
    int savesLostByHook = 0;       // of those, the turn before was found
    bool killedByHook = false;
    bool lastChainMerged = false;  // the placed turn's chain ran over frames
    void (*previousPipeHandler)(int) = SIG_DFL;
    int hookWrites = 0;  // store writes the armed hook lets through

    void SetUp() override {
        dir = fs::temp_directory_path() / ("plazora-crash-" + std::to_string(getpid()));
        fs::remove_all(dir);
        dataDir = dir / "data";
        fs::create_directories(dataDir);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        // The game dies under the test's writes to its script.
        previousPipeHandler = std::signal(SIGPIPE, SIG_IGN);
        // Every start of the game carries the hook; it does nothing unless armed.
        setenv("LD_PRELOAD", PLAZORA_CRASH_HOOK, 1);
#ifdef __SANITIZE_ADDRESS__
        // The sanitizer runtime no longer comes first among the libraries.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS",
               ((asan != nullptr ? std::string(asan) + ":" : std::string()) +
                "verify_asan_link_order=0")
                   .c_str(),
               1);
#endif
    }
    void TearDown() override {
        std::signal(SIGPIPE, previousPipeHandler);
        unsetenv("LD_PRELOAD");
        unsetenv("PLAZORA_KILL_AFTER_WRITES");
        fs::remove_all(dir);
    }

    static constexpr int kLongestChain = 400;  // frames: seven merges at 20 per second

    int Pick(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    }

    // A dump that answers, or a failed test.
    json Dump(GameProcess& game) {
        auto dump = game.Dump();
        if (!dump) {
            ADD_FAILURE() << "the game stopped answering; stderr:\n" << game.Errors();
            return json::object();
        }
        Remember(*dump);
        return *dump;
    }

    // Every dump of a settled board with its whole queue is a completed turn
    // (or the board as it was built or restored, which is one too).
    void Remember(const json& state) {
        if (runSawGameOver) {
            return;
        }
        runSawGameOver = Action(state) == "GameOver";
        SavedGame board;
        if (TurnComplete(state) && SavedGame::FromDump(state, board)) {
            turnEnds.insert(TurnKey(board));
        }
    }

    // Polls every `step` frames; the long waits (menus, loading) need no finer look.
    json WaitFor(GameProcess& game, const std::function<bool(const json&)>& done, int step = 3) {
        constexpr int kLongestWait = 3000;
        json state = Dump(game);
        for (int waited = 0; !done(state) && waited < kLongestWait && !HasFailure();
             waited += step) {
            game.Send("frames " + std::to_string(step));
            state = Dump(game);
        }
        if (!done(state)) {
            ADD_FAILURE() << "timed out; last state: " << state.dump();
        }
        return state;
    }

    // From the main menu into a running game: continue when the menu offers
    // it, else a new game; the tutorial hint is answered no.
    json EnterGame(GameProcess& game, const StoreLook& look) {
        constexpr int kLoadingStep = 10;
        json state = WaitFor(
            game, [](const json& s) { return Action(s) == "MainMenu" && Shows(s, "UIMainMenu"); },
            kLoadingStep);
        const bool offered = ButtonEnabled(state, "ContinueButton").value_or(false);
        EXPECT_EQ(offered, look.hasBoard && look.saved.isGameSaved) << "the menu's continue button";
        game.Send(offered ? "click-button ContinueButton" : "click-button NewGameButton");
        continues += offered ? 1 : 0;
        state = WaitFor(
            game,
            [](const json& s) { return Action(s) == "HighscoreGame" || Action(s) == "Tutorial"; },
            kLoadingStep);
        if (Action(state) == "Tutorial") {
            game.Send("click-button HintNoButton");
            state = WaitFor(game, [](const json& s) { return Action(s) == "HighscoreGame"; });
        }
        state = WaitFor(game, [](const json& s) {
            return BoardSettled(s) && s["grid"]["isNextTileReady"].get<bool>();
        });
        SavedGame restored;
        if (offered && SavedGame::FromDump(state, restored)) {
            EXPECT_EQ(TurnKey(restored), TurnKey(look.saved))
                << "continued " << restored.Describe() << "\nsaved " << look.saved.Describe();
        }
        return state;
    }

    // Clicks a random free tile and remembers the board before the turn.
    bool ClickFreeTile(GameProcess& game, const json& before) {
        std::vector<int> free;
        const auto& tiles = before["grid"]["tiles"];
        for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
            if (tiles[i] == -1) {
                free.push_back(i);
            }
        }
        if (free.empty()) {
            ADD_FAILURE() << "a full board still runs: " << before.dump();
            return false;
        }
        const int tile = free[Pick(0, static_cast<int>(free.size()) - 1)];
        game.Send("click-tile " + std::to_string(tile / 5) + " " + std::to_string(tile % 5));
        SavedGame board;
        SavedGame::FromDump(before, board);
        killedTurnBefore = TurnKey(board);
        killedTurnAfter.reset();
        return true;
    }

    // Places on a random free tile and follows the turn frame by frame for
    // `frames` more frames, or with `toChainEnd` until its chain of merges
    // has ended (the save follows once the queue has advanced too); the
    // last state seen.
    json Place(GameProcess& game, const json& before, int frames, bool toChainEnd = false) {
        if (!ClickFreeTile(game, before)) {
            return before;
        }
        SavedGame board;
        // The click itself takes frames, so the state right after it is
        // looked at too.
        json state = Dump(game);
        lastChainMerged = !BoardSettled(state);
        for (int i = 0;; ++i) {
            const bool settled = BoardSettled(state);
            if (TurnComplete(state) && SavedGame::FromDump(state, board) &&
                TurnKey(board) != *killedTurnBefore) {
                killedTurnAfter = TurnKey(board);
            }
            if (i >= frames && (!toChainEnd || settled || i > kLongestChain)) {
                return state;
            }
            game.Send("frames 1");
            state = Dump(game);
        }
    }

    // The next turn can be played: the board waits and the turn before has
    // been saved (its save comes once the chain and the queue are done).
    json PlayTurn(GameProcess& game, const json& before) {
        Place(game, before, 1);
        killedTurnBefore.reset();
        ++turns;
        json state = WaitFor(game, [](const json& s) {
            return Action(s) == "GameOver" || (Action(s) == "HighscoreGame" && BoardSettled(s) &&
                                               s["grid"]["isNextTileReady"].get<bool>());
        });
        game.Send("frames 10");
        return Dump(game);
    }

    // Kills the game at a frame boundary, or, once the turn's chain has
    // ended, while it runs frames ahead of what the test has read: that kill
    // lands anywhere in the game's work, the turn's save included. Nothing
    // but that save can change the stored board in those frames.
    void Kill(GameProcess& game, const json& last) {
        if (BoardSettled(last) && Pick(0, 1) == 1) {
            const int ahead = Pick(1, 12);
            for (int i = 0; i < ahead; ++i) {
                game.Send("frames 1");
                game.Send("dump");
            }
            for (int read = Pick(0, ahead - 1); read > 0; --read) {
                if (const auto state = game.ReadDump()) {
                    Remember(*state);
                }
            }
            ++killsUnsynchronised;
        }
        game.Kill();
        ++kills;
    }

    // One start of the binary up to its kill, checking the store it found.
    bool RunOnce(int seed) {
        const StoreLook look = LookIntoStore(dataDir / "plazora.db");
        CheckStore(look);
        CountKillMoment(look);
        runSawGameOver = false;
        if (HasFailure()) {
            return false;
        }
        const std::string frameTime = Pick(0, 2) == 0 ? "0.05" : "0.1";
        // A commit of the store is the write of a frame header, of the page
        // and a sync: an armed hook kills before one of the three.
        hookWrites = Pick(0, 2);
        setenv("PLAZORA_KILL_AFTER_WRITES", std::to_string(hookWrites).c_str(), 1);
        GameProcess game(dataDir, {"--seed", std::to_string(seed), "--frame-time", frameTime});
        PlayUntilKill(game, look);
        CheckErrors(game);
        return !HasFailure();
    }

    void PlayUntilKill(GameProcess& game, const StoreLook& look) {
        if (Pick(0, 3) == 0) {
            // Anywhere from the menu through the load and the restore.
            game.Send("frames " + std::to_string(Pick(0, 250)));
            Kill(game, Dump(game));
            return;
        }
        json state = EnterGame(game, look);
        for (int completed = Pick(0, 3); completed > 0 && Action(state) == "HighscoreGame";
             --completed) {
            state = PlayTurn(game, state);
        }
        if (Action(state) == "GameOver") {
            ++gameOvers;
            state = WaitFor(game, [](const json& s) { return Action(s) == "GameOver"; });
            if (Pick(0, 1) == 0) {
                game.Send("click-button GameOverContinueButton");
                state = WaitFor(game, [](const json& s) { return Action(s) == "MainMenu"; });
            }
            Kill(game, state);
            return;
        }
        if (HasFailure()) {
            return;
        }
        ++turns;
        ++killsInTurns;
        const auto& tiles = state["grid"]["tiles"];
        if (std::count(tiles.begin(), tiles.end(), -1) == 1 && hookWrites <= 1) {
            // The last free tile: its turn's save is the game-over commit,
            // which also counts the game among the best; killed inside it.
            ++killsInGameOverSaves;
            game.Signal(SIGUSR1);
            if (ClickFreeTile(game, state)) {
                WaitForHookKill(game);
            }
            return;
        }
        switch (Pick(0, 4)) {
            case 0:
            case 1:
                // The hook, armed before the click, stops the turn's save
                // before its commit is complete.
                if (hookWrites <= 1) {
                    game.Signal(SIGUSR1);
                    if (ClickFreeTile(game, state)) {
                        WaitForHookKill(game);
                    }
                    return;
                }
                [[fallthrough]];
            case 2:
                // At the end of a chain of merges, with its save a few
                // frames away: killed there, or inside that save's commit.
                state = Place(game, state, 0, true);
                if (lastChainMerged && Pick(0, 1) == 0) {
                    game.Signal(SIGUSR1);
                    WaitForHookKill(game);
                    return;
                }
                break;
            case 3:
                state = Place(game, state, Pick(0, 4));  // the turn's first frames
                break;
            default:
                state = Place(game, state, Pick(0, 40));
        }
        Kill(game, state);
    }

    // The hook has been armed: the game kills itself inside its next
    // writes to the store, which are the turn's save.
    void WaitForHookKill(GameProcess& game) {
        for (int i = 0; i < kLongestChain; ++i) {
            game.Send("frames 1");
            const auto state = game.Dump();
            if (!state) {
                break;
            }
            Remember(*state);
        }
        EXPECT_EQ(game.Finish(), 128 + SIGKILL) << "the hook did not kill the game in its save";
        ++kills;
        ++killsInSaves;
        killedByHook = true;
    }

    void CountKillMoment(const StoreLook& look) {
        if (!killedTurnBefore || !look.hasBoard) {
            return;
        }
        const std::vector<int> stored = TurnKey(look.saved);
        if (std::exchange(killedByHook, false)) {
            savesLostByHook += stored == *killedTurnBefore ? 1 : 0;
        } else if (killedTurnAfter && stored == *killedTurnAfter) {
            ++killsAfterSave;
        } else if (killedTurnAfter) {
            ++killsBetweenChainAndSave;
        } else if (stored == *killedTurnBefore) {
            ++killsBeforeChainEnd;
        }
        killedTurnBefore.reset();
        killedTurnAfter.reset();
    }

    void CheckStore(const StoreLook& look) {
        EXPECT_TRUE(look.errors.empty()) << "opening the store: " << look.errors.front();
        for (const auto& entry : fs::directory_iterator(dataDir)) {
            EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos)
                << "the store was moved aside: " << entry.path();
        }
        if (!look.hasBoard) {
            EXPECT_TRUE(turnEnds.empty()) << "a turn was seen complete but nothing is saved";
            return;
        }
        EXPECT_TRUE(turnEnds.count(TurnKey(look.saved)) == 1)
            << "after kill " << kills
            << " the store holds a board no completed turn had: " << look.saved.Describe();
        if (look.saved.IsFull() || runSawGameOver) {
            EXPECT_FALSE(look.saved.isGameSaved)
                << "a finished game is offered: " << look.saved.Describe();
        }
        if (look.saved.IsFull()) {
            finishedGames.insert(TurnKey(look.saved));
        }
        // A kill in the game-over save leaves the game uncounted with its
        // last turn unsaved, or counted with it: never counted without it,
        // nor twice, nor counted without its line among the best.
        EXPECT_EQ(look.gamesPlayed, static_cast<int>(finishedGames.size()))
            << "after kill " << kills << ", games counted against finished boards found";
        EXPECT_EQ(look.bestGames,
                  std::min<std::size_t>(static_cast<std::size_t>(look.gamesPlayed), 10))
            << "after kill " << kills;
    }

    // The binary's own view of its store: it never found it damaged.
    void CheckErrors(const GameProcess& game) {
        const std::string errors = game.Errors();
        const std::string fresh = errors.substr(std::min(errorsRead, errors.size()));
        errorsRead = errors.size();
        EXPECT_EQ(fresh.find("moved to"), std::string::npos) << fresh;
        EXPECT_EQ(fresh.find("Damaged save"), std::string::npos) << fresh;
    }
};

TEST_F(CrashConsistencyTest, EveryKillLeavesTheBoardOfACompletedTurn) {
    const int wanted = KillsWanted();
    for (int run = 0; kills < wanted; ++run) {
        if (!RunOnce(1000 + run)) {
            break;
        }
    }
    if (!HasFailure()) {
        CheckStore(LookIntoStore(dataDir / "plazora.db"));
    }
    EXPECT_EQ(kills, wanted);
    EXPECT_GT(killsInTurns, wanted / 2);
    EXPECT_GT(continues, 0);
    std::cout << "[ crash    ] kills " << kills << " (in turns " << killsInTurns
              << ", unsynchronised " << killsUnsynchronised << "), turns " << turns
              << ", continues " << continues << ", game overs " << gameOvers
              << " (finished games found " << finishedGames.size() << ")"
              << ", completed turns seen " << turnEnds.size()
              << "; in-turn kills before the chain's end " << killsBeforeChainEnd
              << ", between the chain's end and the save " << killsBetweenChainAndSave
              << ", after the save " << killsAfterSave << ", inside the save's commit "
              << killsInSaves << " (the turn before found after " << savesLostByHook
              << " of them; in a game-over save " << killsInGameOverSaves << ")\n";
}

}  // namespace
}  // namespace pz::test
