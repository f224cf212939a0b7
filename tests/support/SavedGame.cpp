/*
 * Takes snapshots of a game from three sources, the store, the live board and a JSON dump, and
 * brings them into one layout so that they can be compared and printed. Tile position i means the
 * same cell in each, so a board from one source can be set directly against one from another. A
 * queue shorter than kQueue is filled up with -1 when it comes from the board or a dump.
 */
#include "support/SavedGame.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "board/Grid.h"
#include "board/Tile.h"
#include "core/GameState.h"
#include "core/SharedGameData.h"

namespace pz::test {

namespace {

constexpr int kRowLength = 5;

// Index 7 gives Tile_1_2: the quotient by the row length comes first, then the remainder.
std::string TileName(int index) {
    return "Tile_" + std::to_string(index / kRowLength) + "_" + std::to_string(index % kRowLength);
}

template <class Range>
std::string Join(const Range& values) {
    std::string text;
    for (const int value : values) {
        text += (text.empty() ? "" : ",") + std::to_string(value);
    }
    return text;
}

}  // namespace

SavedGame SavedGame::FromStore() {
    SavedGame saved;
    for (int i = 0; i < kTiles; ++i) {
        saved.tiles[i] = GameState::LoadBlockType(TileName(i));
    }
    for (int nr = 0; nr < kQueue; ++nr) {
        saved.queue[nr] = GameState::LoadNextBlock(nr);
    }
    saved.population = GameState::LoadPopulationScore();
    saved.jokerCards = GameState::LoadJokerCards();
    saved.jokerPoints = GameState::LoadJokerPoints();
    saved.jokerPointLimit = GameState::LoadJokerPointLimit();
    saved.isGameSaved = GameState::IsGameSaved();
    return saved;
}

SavedGame SavedGame::FromBoard(const Grid& grid, const SharedGameData& data) {
    SavedGame live;
    // A new SavedGame holds zeros, which would read as block type 0; with -1 first, slots without
    // a tile or queue entry count as empty.
    live.tiles.fill(-1);
    live.queue.fill(-1);
    const auto& tiles = grid.Tiles();
    for (int i = 0; i < kTiles && i < static_cast<int>(tiles.size()); ++i) {
        if (const Tile* tile = tiles[i].Get()) {
            live.tiles[i] = tile->GetBlockType();
        }
    }
    const std::vector<int> queue = grid.NextBlockTypes();
    std::copy_n(queue.begin(), std::min<std::size_t>(queue.size(), kQueue), live.queue.begin());
    live.population = data.populationScore;
    live.jokerCards = data.currentJokerCards;
    live.jokerPoints = data.currentJokerPoints;
    live.jokerPointLimit = data.jokerPointLimit;
    return live;
}

bool SavedGame::FromDump(const nlohmann::json& dump, SavedGame& out) {
    if (!dump.contains("grid") || !dump.contains("sharedGameData")) {
        return false;
    }
    const nlohmann::json& grid = dump["grid"];
    const nlohmann::json& data = dump["sharedGameData"];
    // The exact count lets the loop below set every tile without filling in -1 first.
    if (grid["tiles"].size() != kTiles) {
        return false;
    }
    // Built apart from out, so a dump that is turned down leaves the caller's value as it was.
    SavedGame live;
    live.queue.fill(-1);
    for (int i = 0; i < kTiles; ++i) {
        live.tiles[i] = grid["tiles"][i].get<int>();
    }
    const nlohmann::json& queue = grid["nextBlocks"];
    for (int nr = 0; nr < kQueue && nr < static_cast<int>(queue.size()); ++nr) {
        live.queue[nr] = queue[nr].get<int>();
    }
    live.population = data["populationScore"].get<int>();
    live.jokerCards = data["currentJokerCards"].get<int>();
    live.jokerPoints = data["currentJokerPoints"].get<int>();
    live.jokerPointLimit = data["jokerPointLimit"].get<int>();
    out = live;
    return true;
}

// The zeros of a default-made SavedGame count as buildings, so such a value is full.
bool SavedGame::IsFull() const {
    return std::none_of(tiles.begin(), tiles.end(), [](int type) { return type == -1; });
}

bool SavedGame::SameBoard(const SavedGame& other) const {
    return SameTurn(other, kQueue);
}

bool SavedGame::SameTurn(const SavedGame& other, int queueEntries) const {
    // Keeps the range within the array: a request for 7 compares 3 entries, one for -2 compares
    // none.
    const int entries = std::clamp(queueEntries, 0, kQueue);
    return tiles == other.tiles &&
           std::equal(queue.begin(), queue.begin() + entries, other.queue.begin()) &&
           population == other.population && jokerCards == other.jokerCards &&
           jokerPoints == other.jokerPoints && jokerPointLimit == other.jokerPointLimit;
}

std::string SavedGame::Describe() const {
    return "tiles [" + Join(tiles) + "] queue [" + Join(queue) + "] population " +
           std::to_string(population) + " cards " + std::to_string(jokerCards) + " points " +
           std::to_string(jokerPoints) + "/" + std::to_string(jokerPointLimit) + " saved " +
           (isGameSaved ? "1" : "0");
}

}  // namespace pz::test
