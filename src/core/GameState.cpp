#include "core/GameState.h"

#include <algorithm>
#include "platform/store/KeyValueStore.h"

namespace pz {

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

int GameState::ReadClamped(const std::string& key, int fallback, int lowest, int highest) {
    return std::clamp(Has(key) ? ReadInt(key) : fallback, lowest, highest);
}

std::string GameState::ReadString(const std::string& key) {
    return store_ != nullptr ? store_->GetString(key) : std::string();
}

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
    if (!Has(KEY_SOUND_SETTING)) {
        WriteInt(KEY_SOUND_SETTING, 1, false);
    }
    if (!Has(KEY_IS_GAME_SAVED_SETTING)) {
        WriteInt(KEY_IS_GAME_SAVED_SETTING, 0, false);
    }
}

std::optional<std::string> GameState::SavedGameProblem(const KeyValueStore& store) {
    if (store.GetInt(KEY_IS_GAME_SAVED_SETTING) != 1) {
        return std::nullopt;
    }
    const std::vector<std::string> keys = store.Keys();
    const bool hasBoard = std::any_of(keys.begin(), keys.end(), [](const std::string& key) {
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

int GameState::LoadNextBlock(int nr) {
    return ReadInt(std::string(KEY_NEXT_BLOCK) + std::to_string(nr));
}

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

int GameState::LoadJokerPoints() {
    // Never above the limit: the game turns points beyond it into a card.
    return ReadClamped(KEY_JOKER_POINTS, DEFAULT_JOKER_POINTS, 0, LoadJokerPointLimit());
}

void GameState::SaveJokerPoints(int value) {
    WriteInt(KEY_JOKER_POINTS, value, true);
}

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

bool GameState::HasSeenTutorialHint() {
    return Has(KEY_TUTORIAL_HINT);
}

void GameState::SetHasSeenTutorialHint() {
    WriteInt(KEY_TUTORIAL_HINT, 1, false);
}

}  // namespace pz
