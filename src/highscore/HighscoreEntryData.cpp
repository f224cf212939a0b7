#include "highscore/HighscoreEntryData.h"

#include <vector>

#include "platform/base/TextCodec.h"

namespace pz {

namespace {

constexpr int LOG_FINEST = 0;
constexpr int LOG_ERROR = 3;

}  // namespace

HighscoreEntryData::HighscoreEntryData(const std::string& csv, const LogFunction& log) {
    auto write = [&](const std::string& message, int level) {
        if (log) {
            log(message, level);
        }
    };
    // No trimming and no quoting: the service writes plain fields, and a
    // line break after the identifier belongs to the identifier.
    const std::vector<std::string> fields = TextCodec::Split(csv, ',');
    // A field that is not a number reads as 0.
    auto number = [&](std::size_t index, std::int32_t& target) {
        const auto parsed = TextCodec::ParseInt32(fields[index]);
        target = parsed.value_or(0);
        return parsed.has_value();
    };

    cityName = fields[0];
    bool parsed = true;
    std::int32_t* const targets[] = {&population, &cityIcon, &nr};
    for (std::size_t i = 0; i < 3; ++i) {
        if (i + 1 >= fields.size()) {
            isValid = false;
            write("Highscore answer has " + std::to_string(fields.size()) +
                      " comma-separated fields, expected at least 4 (city name, population, "
                      "city icon, rank)",
                  LOG_ERROR);
            return;
        }
        parsed = number(i + 1, *targets[i]) && parsed;
    }
    isValid = parsed;
    uuid = fields.size() >= 5 ? fields[4] : std::string();
    write(std::string("Entry is valid = ") + (isValid ? "True" : "False"), LOG_FINEST);
}

}  // namespace pz
