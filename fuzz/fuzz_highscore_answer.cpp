// One line of the highscore service's answer, as the network hands it over:
// any bytes at all. Reading it must never fail, and what it reads must hold
// together.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzRequire.h"
#include "highscore/HighscoreEntryData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    int lines = 0;
    const pz::HighscoreEntryData entry(line, [&](const std::string& message, int level) {
        REQUIRE(!message.empty() && level >= 0 && level <= 3);
        ++lines;
    });
    REQUIRE(lines == 1);  // one verdict per answer line, never silence

    // The name is the text before the first comma, untouched.
    REQUIRE(entry.cityName == line.substr(0, line.find(',')));
    // The identifier is the fifth field, so it holds no comma.
    REQUIRE(entry.uuid.find(',') == std::string::npos);
    if (entry.isValid) {
        std::size_t commas = 0;
        for (char c : line) {
            commas += c == ',' ? 1 : 0;
        }
        REQUIRE(commas >= 3);
    }
    return 0;
}
