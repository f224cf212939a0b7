#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/GameAction.h"
#include "platform/base/Assets.h"

namespace pz {

// The one data asset through which components share the running game's
// state and the board's configuration. Loaded once from its file; values
// change in memory only and are never written back.
class SharedGameData : public DataAsset {
  public:
    static constexpr const char* kAssetPath = "SharedData/SharedGameData";

    GameAction gameAction = GameAction::MainMenu;
    bool isRunning = false;
    bool isGridReady = false;
    std::int32_t populationScore = 0;
    // Set at game over, before the record takes the game's score.
    bool isNewRecord = false;
    std::int32_t highestBuilding = 0;
    std::int32_t gridSizeX = 5;
    std::int32_t gridSizeZ = 5;
    std::vector<std::int32_t> nextBlockWeights;
    std::vector<std::int32_t> mergeScore;
    std::int32_t currentJokerPoints = 0;
    std::int32_t jokerPointLimit = 250;
    std::int32_t currentJokerCards = 0;
    std::int32_t jokerCardStartCount = 1;

    // Throws on a malformed file (the asset loader reports it).
    static std::unique_ptr<DataAsset> FromJson(const nlohmann::json& json);
    nlohmann::json ToJson() const;
};

}  // namespace pz
