/*
 * Converts the shared game data to and from JSON. On reading, the running game's values may be
 * absent and then take a default, while the board's configuration must be there or the load ends
 * in an exception.
 */
#include "core/SharedGameData.h"

#include <nlohmann/json.hpp>

namespace pz {

std::unique_ptr<DataAsset> SharedGameData::FromJson(const nlohmann::json& json) {
    auto data = std::make_unique<SharedGameData>();
    data->gameAction = static_cast<GameAction>(json.value("gameAction", 0));
    // The default of value() covers an absent key only; a key that is present with an incompatible
    // type still throws.
    data->isRunning = json.value("isRunning", false);
    data->isGridReady = json.value("isGridReady", false);
    data->populationScore = json.value("populationScore", 0);
    data->highestBuilding = json.value("highestBuilding", 0);
    // at() throws on a missing key, and the unique_ptr then frees the partly filled object.
    data->gridSizeX = json.at("gridSizeX").get<std::int32_t>();
    data->gridSizeZ = json.at("gridSizeZ").get<std::int32_t>();
    data->nextBlockWeights = json.at("nextBlockWeights").get<std::vector<std::int32_t>>();
    data->mergeScore = json.at("mergeScore").get<std::vector<std::int32_t>>();
    data->currentJokerPoints = json.value("currentJokerPoints", 0);
    data->jokerPointLimit = json.value("jokerPointLimit", 250);
    data->currentJokerCards = json.value("currentJokerCards", 0);
    data->jokerCardStartCount = json.at("jokerCardStartCount").get<std::int32_t>();
    return data;
}

nlohmann::json SharedGameData::ToJson() const {
    // Every inner pair starts with a string, so the library builds an object, not an array.
    // isNewRecord is left out, as it is in FromJson.
    return {
        {"gameAction", GameActionName(gameAction)},
        {"isRunning", isRunning},
        {"isGridReady", isGridReady},
        {"populationScore", populationScore},
        {"highestBuilding", highestBuilding},
        {"gridSizeX", gridSizeX},
        {"gridSizeZ", gridSizeZ},
        {"nextBlockWeights", nextBlockWeights},
        {"mergeScore", mergeScore},
        {"currentJokerPoints", currentJokerPoints},
        {"jokerPointLimit", jokerPointLimit},
        {"currentJokerCards", currentJokerCards},
        {"jokerCardStartCount", jokerCardStartCount},
    };
}

}  // namespace pz
