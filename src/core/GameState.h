#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ScoreHistory.h"
#include "platform/store/KeyValueStore.h"

namespace pz {

// Everything the game keeps between runs, read and written through one
// persistent key-value store that no other game code touches. Every write goes
// straight to the store and most of them flush at once; a caller that saves
// several values together (the board after a turn) wraps its calls in a
// KeyValueStore::WriteGroup so they become one commit, durable all together.
// With no store attached every read gives its default and writes are dropped.
class GameState {
  public:
    GameState() = delete;

    // Non-owning; nullptr detaches.
    static void Attach(KeyValueStore* store);
    static KeyValueStore* Store();

    static void Init();

    // What makes the saved values in `store` unusable as a saved game, or
    // nullopt when they are fine: a game marked to continue must come with
    // its board. For KeyValueStore's content check.
    static std::optional<std::string> SavedGameProblem(const KeyValueStore& store);

    // Counters read back are clamped to what the game itself can reach, so
    // that a hand-edited file cannot overflow a score or stall the jokers.
    static constexpr int MAX_COUNTER = 1'000'000'000;   // far below INT_MAX minus a turn's points
    static constexpr int MIN_JOKER_POINT_LIMIT = 250;   // a new game's limit
    static constexpr int MAX_JOKER_POINT_LIMIT = 1000;  // where the limit stops growing

    static bool IsSoundEnabled();
    static void SetIsSoundEnabled(int enabled);

    static bool HighscoreSubmitted();
    static bool HighscoreValueAvailable();

    static bool IsGameSaved();
    static void SetIsGameSaved(int isSaved);

    static int LoadNextBlock(int nr);
    // The building types of the queue, head first; marks the game as saved.
    static void SaveNextBlocks(const std::vector<int>& types);

    static int LoadBlockType(const std::string& name);
    static void SaveBlockType(const std::string& name, int value);

    // The store keys of a tile's building and of a queue entry, for messages.
    static std::string BlockTypeKey(const std::string& name) { return name + KEY_BLOCK_TYPE; }
    static std::string NextBlockKey(int nr) { return KEY_NEXT_BLOCK + std::to_string(nr); }

    static std::string LoadHighscoreUUID();
    static void SaveHighscoreUUID(const std::string& value);
    static void SaveHighscoreValue(int value);
    static int LoadHighscoreValue();
    static void SaveHighscoreRank(int value);
    static int LoadHighscoreRank();
    // Stores the record's three values in one commit when `score` beats the
    // record the save file holds (read inside that commit, so a record
    // written by another run meanwhile is never lowered). Returns whether it
    // stored them; without a store nothing is stored.
    static bool SaveRecordIfBeaten(int score, const std::string& uuid, int value, int rank);

    static int LoadPopulationScore();
    static void SavePopulationScore(int value);
    static int LoadJokerPoints();
    static void SaveJokerPoints(int value);
    static int LoadJokerPointLimit();
    static void SaveJokerPointLimit(int value);
    static int LoadJokerCards();
    static void SaveJokerCards(int value);

    static bool HasSeenTutorialHint();
    static void SetHasSeenTutorialHint();

    // The tables the store keeps beside the values: the best games.
    static std::vector<KeyValueStore::RowTable> Tables();
    // The best games, best first. Rows that cannot be a game are skipped,
    // with one ERROR line when `report` (Init reports them once a run; the
    // store itself reports the rows it cannot read at all).
    static std::vector<ScoreEntry> LoadScores(bool report = false);
    // Counts a game that ended at game over: it enters the best games when
    // it is good enough, and the totals grow. Returns its place from 1, or 0.
    // Pending like the board's save: call it inside that save's WriteGroup.
    static int RecordFinishedGame(const ScoreEntry& entry, int secondsPlayed);
    // The place the last finished game took among the best, 0 if none.
    static int LoadLastGamePlace();
    static int LoadGamesPlayed();
    static int LoadSecondsPlayed();

    // The running game's counts for its line in the best games, saved with
    // each turn so that a continued game keeps them.
    struct GameCounts {
        int turns = 0;
        int merges = 0;
        int longestChain = 0;
        int seconds = 0;
    };
    static GameCounts LoadGameCounts();
    // The highest building type on the saved board; 0 without one.
    static int LoadHighestBuilding();
    static void SaveGameCounts(const GameCounts& counts);

  private:
    static constexpr const char KEY_SOUND_SETTING[] = "Sound";
    static constexpr const char KEY_IS_GAME_SAVED_SETTING[] = "IsGameSaved";
    static constexpr const char KEY_NEXT_BLOCK[] = "nextBlocks";
    static constexpr const char KEY_BLOCK_TYPE[] = "-blockType";
    static constexpr const char KEY_HIGHSCORE_UUID[] = "HighscoreUUID";
    static constexpr const char KEY_HIGHSCORE_VALUE[] = "HighscoreValue";
    static constexpr const char KEY_HIGHSCORE_RANK[] = "HighscoreRank";
    static constexpr const char KEY_POPULATION_SCORE[] = "populationScore";
    static constexpr const char KEY_JOKER_POINTS[] = "jokerPoints";
    static constexpr const char KEY_JOKER_POINT_LIMIT[] = "jokerPointLimit";
    static constexpr const char KEY_JOKER_CARDS[] = "jokerCards";
    static constexpr const char KEY_TUTORIAL_HINT[] = "tutorialHint";
    static constexpr const char KEY_GAMES_PLAYED[] = "gamesPlayed";
    static constexpr const char KEY_SECONDS_PLAYED[] = "secondsPlayed";
    static constexpr const char KEY_LAST_GAME_PLACE[] = "lastGamePlace";
    static constexpr const char KEY_GAME_TURNS[] = "gameTurns";
    static constexpr const char KEY_GAME_MERGES[] = "gameMerges";
    static constexpr const char KEY_GAME_LONGEST_CHAIN[] = "gameLongestChain";
    static constexpr const char KEY_GAME_SECONDS[] = "gameSeconds";
    static constexpr const char TABLE_BEST_GAMES[] = "best_games";

    static constexpr int DEFAULT_JOKER_POINTS = 0;
    static constexpr int DEFAULT_JOKER_POINT_LIMIT = 500;
    static constexpr int DEFAULT_JOKER_CARDS = 3;

    static bool Has(const std::string& key);
    static int ReadInt(const std::string& key);
    static int ReadClamped(const std::string& key, int fallback, int lowest, int highest);
    static std::string ReadString(const std::string& key);
    static void WriteInt(const std::string& key, int value, bool flush);
    static void WriteString(const std::string& key, const std::string& value, bool flush);

    inline static KeyValueStore* store_ = nullptr;
};

}  // namespace pz
