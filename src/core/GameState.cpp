/*
 * Reads and writes the saved game, the player's records and the best games' table through one
 * attached store. Attach has to come before Init, which fills in missing settings and checks the
 * table once. Without a store, reads give their fallbacks and writes do nothing, so callers need
 * no test of their own. Counters are clamped as they are loaded, which keeps a damaged or
 * hand-edited save within range. Where several values belong together, the early writes stay
 * pending and the last one flushes them all.
 */
#include "core/GameState.h"

#include <algorithm>

#include "core/Logger.h"
#include "platform/store/KeyValueStore.h"

namespace pz {

// Only the pointer is kept, so the store has to live as long as it is attached. Attaching null
// puts every read back on its fallback.
void GameState::Attach(KeyValueStore* store) {
    store_ = store;
}

KeyValueStore* GameState::Store() {
    return store_;
}

bool GameState::Has(const std::string& key) {
    return store_ != nullptr && store_->HasKey(key);
}

int GameState::ReadInt(const std::string& key) {
    return store_ != nullptr ? store_->GetInt(key) : 0;
}

// Asking Has first keeps a missing key apart from a stored 0. The fallback is clamped like a
// stored value, and std::clamp requires that `lowest` is not above `highest`. For the highscore
// rank, a stored -5 is read as -1 and a missing one as 0.
int GameState::ReadClamped(const std::string& key, int fallback, int lowest, int highest) {
    return std::clamp(Has(key) ? ReadInt(key) : fallback, lowest, highest);
}

std::string GameState::ReadString(const std::string& key) {
    return store_ != nullptr ? store_->GetString(key) : std::string();
}

// Pass false for `flush` when another write follows that will flush; the value then waits in the
// store until that happens.
void GameState::WriteInt(const std::string& key, int value, bool flush) {
    if (store_ == nullptr) {
        return;
    }
    store_->SetInt(key, value);
    if (flush) {
        store_->Flush();
    }
}

void GameState::WriteString(const std::string& key, const std::string& value, bool flush) {
    if (store_ == nullptr) {
        return;
    }
    store_->SetString(key, value);
    if (flush) {
        store_->Flush();
    }
}

// Left pending on purpose: the next flushing write, or the store's own flush
// when it closes, takes these along.
void GameState::Init() {
    // Only a missing key is filled in, so a player who turned the sound off, stored as 0, keeps it
    // off at the next start.
    if (!Has(KEY_SOUND_SETTING)) {
        WriteInt(KEY_SOUND_SETTING, 1, false);
    }
    if (!Has(KEY_IS_GAME_SAVED_SETTING)) {
        WriteInt(KEY_IS_GAME_SAVED_SETTING, 0, false);
    }
    // Once per run: the screens read the list again and again.
    LoadScores(true);
}

// Examines the store it is given, not the attached one. No text means no problem was found, which
// includes a store without a game to continue.
std::optional<std::string> GameState::SavedGameProblem(const KeyValueStore& store) {
    if (store.GetInt(KEY_IS_GAME_SAVED_SETTING) != 1) {
        return std::nullopt;
    }
    const std::vector<std::string> keys = store.Keys();
    const bool hasBoard = std::any_of(keys.begin(), keys.end(), [](const std::string& key) {
        // Block types are saved under the block's name followed by this suffix, so one matching
        // key is enough to show that some of the board is there.
        return key.ends_with(KEY_BLOCK_TYPE);
    });
    if (!hasBoard) {
        return "it holds a game to continue but not its board";
    }
    return std::nullopt;
}

bool GameState::IsSoundEnabled() {
    return ReadInt(KEY_SOUND_SETTING) == 1;
}

void GameState::SetIsSoundEnabled(int enabled) {
    WriteInt(KEY_SOUND_SETTING, enabled, true);
}

// An empty identifier counts as not submitted, so saving "" has the same effect here as having no
// key.
bool GameState::HighscoreSubmitted() {
    return Has(KEY_HIGHSCORE_UUID) && !ReadString(KEY_HIGHSCORE_UUID).empty();
}

bool GameState::HighscoreValueAvailable() {
    return Has(KEY_HIGHSCORE_VALUE);
}

bool GameState::IsGameSaved() {
    return ReadInt(KEY_IS_GAME_SAVED_SETTING) == 1;
}

void GameState::SetIsGameSaved(int isSaved) {
    WriteInt(KEY_IS_GAME_SAVED_SETTING, isSaved, true);
}

// A position that was never saved reads as 0, just like a saved type 0.
int GameState::LoadNextBlock(int nr) {
    return ReadInt(std::string(KEY_NEXT_BLOCK) + std::to_string(nr));
}

// The blocks are written first and the mark that a game is saved comes last, with the flush that
// takes them along. Positions beyond the end of `types` keep what an earlier, longer list left
// there.
void GameState::SaveNextBlocks(const std::vector<int>& types) {
    for (std::size_t position = 0; position < types.size(); ++position) {
        WriteInt(std::string(KEY_NEXT_BLOCK) + std::to_string(position), types[position], false);
    }
    WriteInt(KEY_IS_GAME_SAVED_SETTING, 1, true);
}

int GameState::LoadBlockType(const std::string& name) {
    return ReadInt(name + KEY_BLOCK_TYPE);
}

void GameState::SaveBlockType(const std::string& name, int value) {
    WriteInt(name + KEY_BLOCK_TYPE, value, true);
}

std::string GameState::LoadHighscoreUUID() {
    return ReadString(KEY_HIGHSCORE_UUID);
}

void GameState::SaveHighscoreUUID(const std::string& value) {
    WriteString(KEY_HIGHSCORE_UUID, value, true);
}

void GameState::SaveHighscoreValue(int value) {
    WriteInt(KEY_HIGHSCORE_VALUE, value, true);
}

int GameState::LoadHighscoreValue() {
    return ReadClamped(KEY_HIGHSCORE_VALUE, 0, 0, MAX_COUNTER);
}

void GameState::SaveHighscoreRank(int value) {
    WriteInt(KEY_HIGHSCORE_RANK, value, true);
}

int GameState::LoadHighscoreRank() {
    // -1: the last upload failed.
    return ReadClamped(KEY_HIGHSCORE_RANK, 0, -1, MAX_COUNTER);
}

// `score` is the number handed over for the comparison and `value` the one to be stored, so they
// may differ. Test and writes go to the store in a single call; reading the old record here first
// would split them into separate steps.
bool GameState::SaveRecordIfBeaten(int score, const std::string& uuid, int value, int rank) {
    if (store_ == nullptr) {
        return false;
    }
    return store_->SetIfBelow(
        KEY_HIGHSCORE_VALUE, score,
        {{KEY_HIGHSCORE_UUID, uuid}, {KEY_HIGHSCORE_VALUE, value}, {KEY_HIGHSCORE_RANK, rank}});
}

int GameState::LoadPopulationScore() {
    return ReadClamped(KEY_POPULATION_SCORE, 0, 0, MAX_COUNTER);
}

void GameState::SavePopulationScore(int value) {
    WriteInt(KEY_POPULATION_SCORE, value, true);
}

// The upper bound is the limit as loaded, so a lower saved limit also lowers the points read back.
int GameState::LoadJokerPoints() {
    // Never above the limit: the game turns points beyond it into a card.
    return ReadClamped(KEY_JOKER_POINTS, DEFAULT_JOKER_POINTS, 0, LoadJokerPointLimit());
}

void GameState::SaveJokerPoints(int value) {
    WriteInt(KEY_JOKER_POINTS, value, true);
}

// LoadJokerPoints uses the result as its upper bound over a lower bound of 0, so the smallest
// limit must not be negative.
int GameState::LoadJokerPointLimit() {
    return ReadClamped(KEY_JOKER_POINT_LIMIT, DEFAULT_JOKER_POINT_LIMIT, MIN_JOKER_POINT_LIMIT,
                       MAX_JOKER_POINT_LIMIT);
}

void GameState::SaveJokerPointLimit(int value) {
    WriteInt(KEY_JOKER_POINT_LIMIT, value, true);
}

int GameState::LoadJokerCards() {
    return ReadClamped(KEY_JOKER_CARDS, DEFAULT_JOKER_CARDS, 0, MAX_COUNTER);
}

void GameState::SaveJokerCards(int value) {
    WriteInt(KEY_JOKER_CARDS, value, true);
}

// The key's presence is what counts; its value is not read.
bool GameState::HasSeenTutorialHint() {
    return Has(KEY_TUTORIAL_HINT);
}

void GameState::SetHasSeenTutorialHint() {
    WriteInt(KEY_TUTORIAL_HINT, 1, false);
}

}  // namespace pz

namespace pz {

namespace {

// The top building type (Grid::MAX_MERGE_TYPE; the board is above this layer).
constexpr int kHighestBuildingType = 7;

// The columns of the best games' table, in the order of ScoreEntry.
const std::vector<std::string>& BestGameColumns() {
    // ToRow, FromRow and IsPlausible use these columns by position, so a change of their number or
    // order has to be made in all of them.
    static const std::vector<std::string> columns{"population", "highest_building", "turns",
                                                  "merges",     "longest_chain",    "date"};
    return columns;
}

// Whether a row read back can be a game this game played.
bool IsPlausible(const KeyValueStore::Row& row) {
    constexpr std::int64_t kMostTurns = GameState::MAX_COUNTER;
    // The size is tested first, so no index below reaches past a short row. The upper bounds also
    // make sure that the casts to int in FromRow lose nothing.
    return row.size() == BestGameColumns().size() && row[0] >= 0 &&
           row[0] <= GameState::MAX_COUNTER && row[1] >= 0 && row[1] <= kHighestBuildingType &&
           row[2] >= 0 && row[2] <= kMostTurns && row[3] >= 0 && row[3] <= kMostTurns &&
           row[4] >= 0 && row[4] <= kMostTurns && row[5] >= 0;
}

KeyValueStore::Row ToRow(const ScoreEntry& entry) {
    return {entry.population, entry.highestBuilding, entry.turns,
            entry.merges,     entry.longestChain,    entry.date};
}

// Call it only for a row that passed IsPlausible, since it checks neither the size nor the ranges.
ScoreEntry FromRow(const KeyValueStore::Row& row) {
    return ScoreEntry{static_cast<int>(row[0]), static_cast<int>(row[1]), static_cast<int>(row[2]),
                      static_cast<int>(row[3]), static_cast<int>(row[4]), row[5]};
}

}  // namespace

std::vector<KeyValueStore::RowTable> GameState::Tables() {
    return {KeyValueStore::RowTable{TABLE_BEST_GAMES, BestGameColumns()}};
}

// Takes rows in stored order until the list is full; a plausible row beyond ScoreHistory::kLength
// counts as skipped, as a damaged one does. `report` affects only the log line, not the result.
std::vector<ScoreEntry> GameState::LoadScores(bool report) {
    std::vector<ScoreEntry> scores;
    if (store_ == nullptr) {
        return scores;
    }
    int skipped = 0;
    for (const KeyValueStore::Row& row : store_->Rows(TABLE_BEST_GAMES)) {
        if (IsPlausible(row) && scores.size() < ScoreHistory::kLength) {
            scores.push_back(FromRow(row));
        } else {
            ++skipped;
        }
    }
    if (skipped > 0 && report) {
        Logger::Log("Damaged save: " + std::to_string(skipped) +
                        " of the best games cannot be games of this game; they are skipped",
                    LogLevel::ERROR);
    }
    // Hand-edited rows may be out of order; the list is always shown ranked.
    std::stable_sort(scores.begin(), scores.end(), [](const ScoreEntry& a, const ScoreEntry& b) {
        // Compares strictly, so the stable sort leaves games with equal population in their stored
        // order.
        return a.population > b.population;
    });
    return scores;
}

// Loads the ranked list, lets ScoreHistory::Insert place the new game in it, and writes the whole
// table back. That also removes from the store any rows LoadScores skipped. Without a store
// nothing is recorded and the place is 0.
int GameState::RecordFinishedGame(const ScoreEntry& entry, int secondsPlayed) {
    if (store_ == nullptr) {
        return 0;
    }
    std::vector<ScoreEntry> scores = LoadScores();
    const int place = ScoreHistory::Insert(scores, entry);
    std::vector<KeyValueStore::Row> rows;
    rows.reserve(scores.size());
    for (const ScoreEntry& kept : scores) {
        rows.push_back(ToRow(kept));
    }
    store_->SetRows(TABLE_BEST_GAMES, std::move(rows));
    WriteInt(KEY_GAMES_PLAYED, std::min(LoadGamesPlayed() + 1, MAX_COUNTER), true);
    // The sum is made in 64 bits, as two large ints could overflow before the cap applies. A
    // negative time counts as 0, so the total never shrinks: 100 stored seconds and -5 new ones
    // stay 100.
    WriteInt(KEY_SECONDS_PLAYED,
             static_cast<int>(std::min<std::int64_t>(
                 static_cast<std::int64_t>(LoadSecondsPlayed()) + std::max(0, secondsPlayed),
                 MAX_COUNTER)),
             true);
    // Kept in the store so that LoadLastGamePlace can give the place after this call has returned.
    WriteInt(KEY_LAST_GAME_PLACE, place, true);
    return place;
}

int GameState::LoadLastGamePlace() {
    return ReadClamped(KEY_LAST_GAME_PLACE, 0, 0, static_cast<int>(ScoreHistory::kLength));
}

int GameState::LoadGamesPlayed() {
    return ReadClamped(KEY_GAMES_PLAYED, 0, 0, MAX_COUNTER);
}

int GameState::LoadSecondsPlayed() {
    return ReadClamped(KEY_SECONDS_PLAYED, 0, 0, MAX_COUNTER);
}

// The values are filled in by position, so their order here must follow the fields of GameCounts.
GameState::GameCounts GameState::LoadGameCounts() {
    return GameCounts{ReadClamped(KEY_GAME_TURNS, 0, 0, MAX_COUNTER),
                      ReadClamped(KEY_GAME_MERGES, 0, 0, MAX_COUNTER),
                      ReadClamped(KEY_GAME_LONGEST_CHAIN, 0, 0, MAX_COUNTER),
                      ReadClamped(KEY_GAME_SECONDS, 0, 0, MAX_COUNTER)};
}

// Goes through all keys of the store and picks the block types by their suffix, so it needs no
// list of the board's fields. A stored 9 counts as 7 and a negative one as 0, which keeps the
// result within what IsPlausible accepts for a finished game.
int GameState::LoadHighestBuilding() {
    int highest = 0;
    if (store_ == nullptr) {
        return highest;
    }
    for (const std::string& key : store_->Keys()) {
        if (key.ends_with(KEY_BLOCK_TYPE)) {
            highest = std::max(highest, std::clamp(store_->GetInt(key), 0, kHighestBuildingType));
        }
    }
    return highest;
}

// The first three stay pending and the last write flushes all four together; a count added after
// it would need to take over the flush.
void GameState::SaveGameCounts(const GameCounts& counts) {
    WriteInt(KEY_GAME_TURNS, counts.turns, false);
    WriteInt(KEY_GAME_MERGES, counts.merges, false);
    WriteInt(KEY_GAME_LONGEST_CHAIN, counts.longestChain, false);
    WriteInt(KEY_GAME_SECONDS, counts.seconds, true);
}

}  // namespace pz
