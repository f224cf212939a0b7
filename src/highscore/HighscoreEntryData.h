#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace pz {

// One entry of the online highscore list, read from the service's answer: a
// comma-separated line of city name, population, city icon, rank and an
// optional identifier.
class HighscoreEntryData {
  public:
    // Receives each message with its level: 0 FINEST, 1 INFO, 2 WARNING, 3 ERROR.
    using LogFunction = std::function<void(const std::string& message, int level)>;

    HighscoreEntryData() = default;
    // Never fails: an answer that cannot be read gives an entry with isValid
    // false, and the reason is logged at ERROR.
    explicit HighscoreEntryData(const std::string& csv, const LogFunction& log = {});

    std::string uuid;
    std::int32_t nr = 0;
    std::string cityName;
    std::int32_t cityIcon = 0;
    std::int32_t population = 0;
    bool isValid = false;
};

}  // namespace pz
