// Numbers grouped per language, plural rules read from catalogue headers,
// and counted messages that put both together.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Console.h"
#include "platform/ui/Localization.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/PluralRule.h"

namespace pz {
namespace {

// The grouping is looked up by the full code first, then by the language alone, then as English.
// That is why "pt_BR" and "pt" can differ while "de_AT" shares the grouping of "de".
TEST(NumberFormat, GroupsThousandsAsEachLanguageWritesThem) {
    struct Case {
        const char* language;
        std::int64_t value;
        std::string expected;
    };
    // The lowest 64-bit value is included because its magnitude, one more than the highest, does
    // not fit the signed type: negating it before formatting would overflow.
    const std::vector<Case> cases = {
        {"en", 0, "0"},
        {"en", 999, "999"},
        {"en", 1000, "1,000"},
        {"en", 3250, "3,250"},
        {"en", 9999999, "9,999,999"},
        {"en", -1234567, "-1,234,567"},
        {"de", 3250, "3.250"},
        {"de", 100000, "100.000"},
        {"de_AT", 3250, "3.250"},    // the base language's grouping
        {"fr", 3250, "3\u202f250"},  // narrow no-break space
        {"fr_CA", 1234567, "1\u202f234\u202f567"},
        {"sr@latin", 3250, "3,250"},  // unknown: English's
        {"pt_BR", 3250, "3.250"},     // a region of its own
        {"pt", 3250, "3\u00a0250"},
        {"en", std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberFormat(c.language).Format(c.value), c.expected)
            << c.language << " " << c.value;
    }
}

// A header is parsed once into a rule, which is then evaluated for several counts.
TEST(PluralRule, ChoosesTheFormTheHeaderSays) {
    // The two lists run in parallel and must have the same length, since the loop below goes by
    // the numbers and indexes the forms with them.
    struct Case {
        const char* header;
        std::vector<unsigned long> numbers;
        std::vector<int> forms;
    };
    // In the three-form rule, 22 gives form 1 because 22 % 10 is 2 and 22 % 100 is at least 20. 12
    // also ends in 2, but 12 % 100 is neither below 10 nor at least 20, so it gets form 2. In the
    // last case n = 0 yields 5, which is outside 0 to 1 and becomes form 0.
    const std::vector<Case> cases = {
        {"nplurals=2; plural=(n != 1);", {0, 1, 2, 11}, {1, 0, 1, 1}},
        {"nplurals=2; plural=(n > 1);", {0, 1, 2, 100}, {0, 0, 1, 1}},  // French
        {"nplurals=1; plural=0;", {0, 1, 5}, {0, 0, 0}},
        {" nplurals = 3 ; plural = (n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
         "(n%100<10 || n%100>=20) ? 1 : 2);",
         {1, 2, 5, 11, 12, 21, 22, 25, 111},
         {0, 1, 2, 2, 2, 0, 1, 2, 2}},
        {"nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
         "n%100>=11 ? 4 : 5;",
         {0, 1, 2, 3, 11, 100},
         {0, 1, 2, 3, 4, 5}},
        {"nplurals=2; plural=!(n==1);", {1, 3}, {0, 1}},
        {"nplurals=2; plural=n/0 + n%0;", {7}, {0}},  // wrong, but no crash
        {"nplurals=2; plural=n+5;", {0, 1}, {0, 0}},  // forms past nplurals: the first
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<PluralRule> rule = PluralRule::Parse(c.header, &error);
        // The rule is dereferenced below, so a failed parse has to end the test here and show its
        // message.
        ASSERT_TRUE(rule.has_value()) << c.header << ": " << error;
        for (std::size_t i = 0; i < c.numbers.size(); ++i) {
            EXPECT_EQ(rule->FormFor(c.numbers[i]), c.forms[i]) << c.header << " n=" << c.numbers[i];
        }
    }
    // A rule made without a header behaves like English: the first form for 1, the second for
    // other counts.
    EXPECT_EQ(PluralRule().FormFor(1), 0);
    EXPECT_EQ(PluralRule().FormFor(2), 1);
}

// Both parts must be present, the expression must be complete with nothing left over, n is the
// only variable, and the number of forms has limits: 0 and 9 are refused while 6 is accepted
// above. A refusal also has to fill in the message.
TEST(PluralRule, RefusesHeadersItCannotRead) {
    for (const char* header :
         {"", "nplurals=2;", "plural=(n != 1);", "nplurals=2; plural=(n != 1;",
          "nplurals=2; plural=n ? 1;", "nplurals=0; plural=0;", "nplurals=9; plural=0;",
          "nplurals=2; plural=x;", "nplurals=2; plural=n 1;"}) {
        std::string error;
        EXPECT_FALSE(PluralRule::Parse(header, &error).has_value()) << header;
        EXPECT_FALSE(error.empty()) << header;
    }
}

TEST(CountedMessages, TakeTheLanguagesFormAndGroupTheNumber) {
    std::ostringstream out, err;
    Console console(out, err);
    console.StartCapture();
    // One table is switched through the languages below, so the plural rule and the grouping must
    // change along with the texts.
    const auto table = Localization::Load(PLAZORA_SOURCE_ASSETS, "en", {}, console);
    struct Case {
        const char* language;
        std::int64_t n;
        std::string label;   // game.jokers
        std::string record;  // mainmenu.record.value
    };
    const std::vector<Case> cases = {
        {"en", 0, "Jokers", "Your record: 0"},
        {"en", 1, "Joker", "Your record: 1"},
        {"en", 3250, "Jokers", "Your record: 3,250"},
        {"fr", 0, "Joker", "Votre record\u00a0: 0"},  // French counts 0 as one
        {"fr", 1, "Joker", "Votre record\u00a0: 1"},
        {"fr", 2, "Jokers", "Votre record\u00a0: 2"},
        {"fr", 3250, "Jokers", "Votre record\u00a0: 3\u202f250"},
        {"de", 1, "Joker", "Dein Rekord: 1"},
        {"de", 1000000, "Joker", "Dein Rekord: 1.000.000"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(table->SetLanguage(c.language));
        EXPECT_EQ(table->GetCounted("game.jokers", c.n), c.label) << c.language << " " << c.n;
        // The number is formatted first and passed in as finished text, because GetFormatted only
        // fills placeholders and knows nothing of grouping.
        EXPECT_EQ(table->GetFormatted("mainmenu.record.value", {table->FormatNumber(c.n)}),
                  c.record);
    }
    EXPECT_EQ(table->GetCounted("no.such.key", 3), "no.such.key");
    // The count covers the whole test, so the lookups in the loop must have logged nothing at all.
    EXPECT_TRUE(console.Captured().size() == 1) << "one warning for the missing key";
}

}  // namespace
}  // namespace pz
