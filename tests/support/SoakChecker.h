#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "support/SavedGame.h"

namespace pz {
class Engine;
class Grid;
class KeyValueStore;
class Level;
class SharedGameData;
}  // namespace pz

namespace pz::test {

class BoardEventRecorder;

// The rules a running game must keep, checked after every frame of a
// player's session. What a game is and what was saved outlive one run of
// the binary: a restart keeps them, a wiped store forgets them.
class SoakChecker {
  public:
    // A game that has not reached game over after this many frames is stuck.
    // A game is some 70 turns (168 at the most seen), each about a second of
    // queue and merges plus the player's pause; with the detours through
    // menus, restores and restarts the longest of 10,000 soak games took
    // 21,058 frames (the average 4,916). This leaves three times that.
    static constexpr std::uint64_t kMaxGameFrames = 60'000;
    // A turn is saved once its merge chain has run: a chain of the seven
    // possible merges and the queue take a few seconds.
    static constexpr double kMaxTurnSeconds = 15.0;
    // The main menu has settled (fades, the board's fall-away) after this.
    static constexpr double kMenuSettleSeconds = 3.0;

    struct Stats {
        int games = 0;      // games that reached game over
        int abandoned = 0;  // games left for a new one
        int continues = 0;
        int turns = 0;
        int interruptedTurns = 0;  // ended by a restart before their save
        int saves = 0;             // each compared with the board it saved
        int restores = 0;          // continued boards compared with the store
        int settledMenus = 0;      // object counts compared with the baseline
        int jokers = 0;            // joker buildings that replaced the queue's head
        int tutorials = 0;         // showings of the tutorial
        std::uint64_t longestGameFrames = 0;
        std::uint64_t gameFrames = 0;  // of the finished games, for the average
        int mostTurns = 0;
    };

    // A new run of the binary: a fresh scene on the same store.
    void StartRun(BoardEventRecorder& recorder);
    // The store was wiped: nothing is saved any more and no game goes on.
    void ForgetStore();

    // After each frame: the broken rules, empty when all hold.
    std::vector<std::string> AfterFrame(Engine& engine, KeyValueStore& store, double deltaTime);

    // A turn began in the frame just checked (a building went on a free tile).
    bool TurnStarted() const { return turnStarted_; }
    const Stats& GetStats() const { return stats_; }

  private:
    struct Turn {
        int tile = -1;
        int popups = 0;
        double seconds = 0.0;
    };

    void Fail(std::string message) { problems_.push_back(std::move(message)); }
    // The last changes of state and screens, told with a failure.
    void RecordHistory(double time, const SharedGameData& data,
                       const std::vector<std::string>& shown);
    std::string History() const;

    void CheckCounters(const SharedGameData& data);
    void CheckScreens(const SharedGameData& data, const std::vector<std::string>& shown);
    void ObserveLevel(const Level* level, const SharedGameData& data);
    void OnLevelLoaded(const SharedGameData& data);
    void ObserveGrid(Grid* grid, const SharedGameData& data, double deltaTime);
    void ObservePlacements(const SavedGame& live);
    void ObservePopups(const Grid* grid, const SharedGameData& data);
    void ObserveRestore(const Grid& grid, const SavedGame& live);
    void ObserveQueue(const Grid& grid);
    void ObserveJokers(const Grid* grid, const SharedGameData& data);
    void ObserveSaves(KeyValueStore& store, const Grid* grid, const SharedGameData& data);
    void CheckTurnFlag(const Grid* grid);
    void ObserveGameOver(const Grid* grid, const SharedGameData& data);
    void ObserveMenu(Engine& engine, const SharedGameData& data,
                     const std::vector<std::string>& shown, double deltaTime);
    void CountGameFrame();

    BoardEventRecorder* recorder_ = nullptr;
    std::vector<std::string> problems_;

    // This run of the binary.
    const void* environment_ = nullptr;
    const Grid* grid_ = nullptr;
    SavedGame lastLive_;
    bool lastInitialized_ = false;
    bool lastNextReady_ = false;
    bool lastJokerRunning_ = false;
    int lastCards_ = 0;
    std::optional<int> jokerOrdered_;  // on its way to the queue's head
    std::optional<Turn> turn_;
    bool turnStarted_ = false;
    int populationBase_ = 0;
    long long popupSum_ = 0;
    std::optional<SavedGame> restoreExpected_;
    int lastCommits_ = -1;
    double menuSeconds_ = 0.0;
    bool menuCompared_ = false;
    int lastAction_ = -1;
    std::string lastScene_;
    std::deque<std::string> history_;

    // The store and the game across runs.
    std::optional<SavedGame> lastSave_;
    bool gameActive_ = false;
    std::uint64_t gameFrames_ = 0;
    int gameTurns_ = 0;
    std::optional<std::size_t> menuBaseline_;
    Stats stats_;
};

}  // namespace pz::test
