/*
 * Builds highscore entries from comma-separated text in the order name, population, icon, rank,
 * identifier, and checks the fields, the validity flag and the log line of each. With four or more
 * fields every number is read on its own, and one bad number makes the entry invalid without
 * spoiling the rest. With fewer, the entry is invalid whatever the fields hold, and this is logged
 * as an error.
 */
#include "highscore/HighscoreEntryData.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pz {
namespace {

// The levels as the parser passes them to the log function; the tests compare the plain numbers.
constexpr int FINEST = 0;
constexpr int ERROR = 3;

struct Logged {
    std::vector<std::pair<std::string, int>> lines;
    // The function keeps a pointer to this object, so a Logged must outlive the entry it is given
    // to and must not be moved meanwhile. The loops declare it before the entry for that reason.
    HighscoreEntryData::LogFunction Function() {
        return
            [this](const std::string& message, int level) { lines.emplace_back(message, level); };
    }
};

TEST(HighscoreEntryDataTest, ParsesTheServiceAnswer) {
    struct Case {
        const char* name;
        std::string csv;
        std::string cityName;
        std::int32_t population;
        std::int32_t cityIcon;
        std::int32_t nr;
        std::string uuid;
        bool isValid;
    };
    // A number that cannot be read becomes 0 and its neighbours keep their values: 2147483648 is
    // one more than a 32-bit integer holds, so the population is 0, yet icon 3 and rank 17 are
    // still read. White space is dropped around numbers only, which is why "17\r\n" gives 17 while
    // the name and the identifier keep every character.
    const Case cases[] = {
        {"five fields", "Springfield,1200,3,17,4f1c-88aa", "Springfield", 1200, 3, 17, "4f1c-88aa",
         true},
        {"four fields: no identifier", "Town,50,2,9", "Town", 50, 2, 9, "", true},
        {"six fields: the sixth is ignored", "Town,1,2,3,id,extra", "Town", 1, 2, 3, "id", true},
        {"rank not a number", "Town,1200,3,first,id", "Town", 1200, 3, 0, "id", false},
        {"population overflows", "Town,2147483648,3,17", "Town", 0, 3, 17, "", false},
        {"empty icon field", "Town,1200,,17", "Town", 1200, 0, 17, "", false},
        {"signs and white space around numbers", "Town, -5 ,+3,\t17 ", "Town", -5, 3, 17, "", true},
        {"the name is not trimmed", " New Town ,1,2,3", " New Town ", 1, 2, 3, "", true},
        {"empty name", ",1,2,3", "", 1, 2, 3, "", true},
        {"line break after the identifier stays in it", "Town,1200,3,17,id\n", "Town", 1200, 3, 17,
         "id\n", true},
        {"line break after the rank still parses", "Town,1200,3,17\r\n", "Town", 1200, 3, 17, "",
         true},
    };
    for (const auto& c : cases) {
        Logged log;
        const HighscoreEntryData entry(c.csv, log.Function());
        EXPECT_EQ(entry.cityName, c.cityName) << c.name;
        EXPECT_EQ(entry.population, c.population) << c.name;
        EXPECT_EQ(entry.cityIcon, c.cityIcon) << c.name;
        EXPECT_EQ(entry.nr, c.nr) << c.name;
        EXPECT_EQ(entry.uuid, c.uuid) << c.name;
        EXPECT_EQ(entry.isValid, c.isValid) << c.name;
        // Exactly one line, and at the FINEST level even for an invalid entry: a bad number is not
        // logged as an error, missing fields are.
        const std::vector<std::pair<std::string, int>> expected = {
            {c.isValid ? "Entry is valid = True" : "Entry is valid = False", FINEST}};
        EXPECT_EQ(log.lines, expected) << c.name;
    }
}

TEST(HighscoreEntryDataTest, FewerThanFourFieldsIsInvalidAndLoggedAsError) {
    // There are no columns for rank and identifier: they are the fourth and fifth fields, so here
    // they are always 0 and empty.
    struct Case {
        const char* name;
        std::string csv;
        std::string cityName;
        std::int32_t population;
        std::int32_t cityIcon;
    };
    // The fields before the missing one keep what they read.
    const Case cases[] = {
        {"three fields", "Town,1200,3", "Town", 1200, 3},
        {"two fields", "Town,1200", "Town", 1200, 0},
        {"one field", "Town", "Town", 0, 0},
        {"empty text", "", "", 0, 0},
        {"line breaks instead of commas", "Town\n1200\n3\n17\n", "Town\n1200\n3\n17\n", 0, 0},
    };
    for (const auto& c : cases) {
        Logged log;
        const HighscoreEntryData entry(c.csv, log.Function());
        EXPECT_FALSE(entry.isValid) << c.name;
        EXPECT_EQ(entry.cityName, c.cityName) << c.name;
        EXPECT_EQ(entry.population, c.population) << c.name;
        EXPECT_EQ(entry.cityIcon, c.cityIcon) << c.name;
        EXPECT_EQ(entry.nr, 0) << c.name;
        EXPECT_EQ(entry.uuid, "") << c.name;
        // Stops the test if the count is wrong, because the next lines read the first element.
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_EQ(log.lines[0].second, ERROR) << c.name;
        EXPECT_NE(log.lines[0].first.find("expected at least 4"), std::string::npos)
            << log.lines[0].first;
    }
}

TEST(HighscoreEntryDataTest, WorksWithoutALogAndStartsEmpty) {
    const HighscoreEntryData empty;
    EXPECT_FALSE(empty.isValid);
    EXPECT_EQ(empty.nr, 0);
    EXPECT_EQ(empty.population, 0);
    EXPECT_EQ(empty.cityIcon, 0);
    EXPECT_TRUE(empty.cityName.empty());
    EXPECT_TRUE(empty.uuid.empty());

    // One text for each outcome, since both write to the log when there is one: too few fields,
    // then a valid entry.
    EXPECT_FALSE(HighscoreEntryData("Town,1").isValid);
    EXPECT_TRUE(HighscoreEntryData("Town,1,2,3").isValid);
}

}  // namespace
}  // namespace pz
