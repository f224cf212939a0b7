/*
 * Checks the board rules in RuleBook against tables of small boards written as text. Parse turns
 * the rows of a case into a Board, which then goes through Group, Merges and ScoreMerge, or
 * through WouldMerge for the preview, and the results must match the table, order included. The
 * table-driven draw tests hand DrawType scripted rolls, so no chance is involved there. The last
 * test instead uses the seeded generator behind WeightedRandomizer<int>, which both of its runs
 * share, so it has to seed before each run.
 */
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/RuleBook.h"
#include "board/WeightedRandomizer.h"

namespace pz::test {
namespace {

using RuleBook::Cell;

// Points by type, powers of three so that each term of a merge score shows.
const std::vector<int> kScores{1, 3, 9, 27, 81, 243, 729, 2187};

// Rows of the board from y = 0 down, one character per x: a type digit or
// '.' for an empty tile.
RuleBook::Board Parse(const std::vector<std::string>& rows) {
    RuleBook::Board board = RuleBook::EmptyBoard();
    for (int y = 0; y < RuleBook::kSize; ++y) {
        for (int x = 0; x < RuleBook::kSize; ++x) {
            // The rows are indexed y first and the board x first, so the indices swap here.
            // Neither index is checked: a case must give kSize rows of at least kSize characters.
            // A '3' at the start of the last row becomes type 3 at board[0][4].
            const char c = rows[y][x];
            board[x][y] = c == '.' ? RuleBook::kEmpty : c - '0';
        }
    }
    return board;
}

struct BoardCase {
    const char* name;
    std::vector<std::string> rows;
    Cell start;
    // Breadth first from `start`, trying x + 1 before x - 1 and both before y + 1. In the plus of
    // five, (2, 1) touches only (2, 2), which then brings in (3, 2), (1, 2) and (2, 3).
    std::vector<Cell> group;  // in the order the merge animates it
    bool merges;
    int chainDepth;
    // `shown` is the next type's score plus the group type's own score for each building past
    // three; `added` is that times chainDepth. The plus of type 1 shows 9 + 2 * 3 = 15 and at
    // depth 3 adds 45.
    RuleBook::MergeScore score;  // checked only for a group that merges
};

// clang-format off
const BoardCase kBoards[] = {
    {"SingleBuilding", {".....", ".....", "..2..", ".....", "....."},
     {2, 2}, {{2, 2}}, false, 1, {}},
    {"EmptyTileHasNoGroup", {".....", ".....", "..2..", ".....", "....."},
     {1, 1}, {}, false, 1, {}},
    {"PairDoesNotMerge", {"00...", ".....", ".....", ".....", "....."},
     {0, 0}, {{0, 0}, {1, 0}}, false, 1, {}},
    {"LineOfThreeFromTheMiddleTakesXPlusOneFirst", {"000..", ".....", ".....", ".....", "....."},
     {1, 0}, {{1, 0}, {2, 0}, {0, 0}}, true, 1, {3, 3}},
    {"LShapeOfThree", {".....", ".....", ".....", "3....", "33..."},
     {0, 3}, {{0, 3}, {0, 4}, {1, 4}}, true, 2, {81, 162}},
    {"LShapeOfFourBreadthFirst", {"...2.", "...2.", "...22", ".....", "....."},
     {4, 2}, {{4, 2}, {3, 2}, {3, 1}, {3, 0}}, true, 1, {27 + 9, 36}},
    {"PlusOfFiveFromAnArm", {".....", "..1..", ".111.", "..1..", "....."},
     {2, 1}, {{2, 1}, {2, 2}, {3, 2}, {1, 2}, {2, 3}}, true, 3, {9 + 2 * 3, 45}},
    {"OtherTypesAndDiagonalsStayOut", {".1...", "10...", ".1...", ".....", "....."},
     {1, 1}, {{1, 1}}, false, 1, {}},
    {"TwoSeparateGroupsMergeOneAtATime", {"44...", "4....", "..4..", "...44", "....4"},
     {4, 4}, {{4, 4}, {4, 3}, {3, 3}}, true, 1, {243, 243}},
    {"TypeBelowTheTopStillMerges", {"666..", ".....", ".....", ".....", "....."},
     {0, 0}, {{0, 0}, {1, 0}, {2, 0}}, true, 1, {2187, 2187}},
    {"TopTypeMergesNoMore", {"777..", ".....", ".....", ".....", "....."},
     {0, 0}, {{0, 0}, {1, 0}, {2, 0}}, false, 1, {}},
    {"FullBoardWithOneGroup", {"01234", "23401", "40623", "12660", "34012"},
     {2, 2}, {{2, 2}, {2, 3}, {3, 3}}, true, 1, {2187, 2187}},
    {"FullBoardLoneBuilding", {"01234", "23401", "40623", "12660", "34012"},
     {0, 0}, {{0, 0}}, false, 1, {}},
    {"FullBoardOfOneType", {"11111", "11111", "11111", "11111", "11111"},
     {0, 0}, {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}, {3, 0}, {2, 1}, {1, 2},
              {0, 3}, {4, 0}, {3, 1}, {2, 2}, {1, 3}, {0, 4}, {4, 1}, {3, 2}, {2, 3},
              {1, 4}, {4, 2}, {3, 3}, {2, 4}, {4, 3}, {3, 4}, {4, 4}},
     true, 1, {9 + 22 * 3, 75}},
};
// clang-format on

void PrintTo(const BoardCase& c, std::ostream* os) {
    *os << c.name;
}

class RuleBookBoardTest : public ::testing::TestWithParam<BoardCase> {};

TEST_P(RuleBookBoardTest, GroupMergeAndScore) {
    const BoardCase& c = GetParam();
    const RuleBook::Board board = Parse(c.rows);
    const std::vector<Cell> group = RuleBook::Group(board, c.start);
    // A wrong size ends the case here, because the loop below indexes c.group by the positions of
    // the group found.
    ASSERT_EQ(group.size(), c.group.size());
    for (std::size_t i = 0; i < group.size(); ++i) {
        EXPECT_EQ(group[i], c.group[i])
            << "member " << i << " is (" << group[i].x << ", " << group[i].y << ")";
    }
    // For a start on an empty tile this is kEmpty and the group has size 0, a pair that must not
    // merge. Otherwise a merge takes three buildings of a type below 7, the last one in kScores.
    const int type = board[c.start.x][c.start.y];
    EXPECT_EQ(RuleBook::Merges(type, group.size()), c.merges);
    if (c.merges) {
        const RuleBook::MergeScore score =
            RuleBook::ScoreMerge(kScores, type, static_cast<int>(group.size()), c.chainDepth);
        EXPECT_EQ(score.shown, c.score.shown);
        EXPECT_EQ(score.added, c.score.added);
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, RuleBookBoardTest, ::testing::ValuesIn(kBoards),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RuleBookTest, ScoresOutsideTheTableCountZero) {
    // Eight scores cover types 0 to 7, so -1 and 8 lie just past either end, and in an empty table
    // even type 0 is outside.
    EXPECT_EQ(RuleBook::BuildingScore(kScores, -1), 0);
    EXPECT_EQ(RuleBook::BuildingScore(kScores, 8), 0);
    EXPECT_EQ(RuleBook::BuildingScore({}, 0), 0);
    // A merge into a type the table lacks scores only its extra buildings.
    const std::vector<int> shortTable{1, 3};
    // Type 1 merges into type 2, which has no entry here and counts 0. The fourth building brings
    // its own 3, and depth 2 doubles that to 6 for `added`.
    EXPECT_EQ(RuleBook::ScoreMerge(shortTable, 1, 4, 2).shown, 3);
    EXPECT_EQ(RuleBook::ScoreMerge(shortTable, 1, 4, 2).added, 6);
}

// What the ghost preview marks: the buildings that would go if `type` were
// built on `at`, chains included, nothing for a taken tile.
struct PreviewCase {
    const char* name;
    std::vector<std::string> rows;
    Cell at;
    int type;
    // Listed link by link along the chain, without the tile `at` itself. In the case of two pairs,
    // the four 0s go first; the new tile is then a 1 and takes (3, 1) and (4, 1) with it.
    std::vector<Cell> merged;
};

// In the last case three 6s turn into a 7 on the new tile. That makes a column of three 7s, which
// stays, so only the two old 6s are marked.
const PreviewCase kPreviews[] = {
    {"empty board", {".....", ".....", ".....", ".....", "....."}, {2, 2}, 0, {}},
    {"a pair only", {".....", ".00..", ".....", ".....", "....."}, {3, 3}, 0, {}},
    {"pair beside makes three",
     {".....", ".00..", ".....", ".....", "....."},
     {0, 1},
     0,
     {{1, 1}, {2, 1}}},
    {"two pairs joined through the new tile, then a chain",
     {".....", "00.11", "..0..", "..0..", "....."},
     {2, 1},
     0,
     {{1, 1}, {2, 2}, {0, 1}, {2, 3}, {3, 1}, {4, 1}}},
    {"another type does not join", {".....", ".00..", ".....", ".....", "....."}, {0, 1}, 1, {}},
    {"a chain into the next type",
     {"..1..", "00...", "..1..", ".....", "....."},
     {2, 1},
     0,
     {{1, 1}, {0, 1}, {2, 0}, {2, 2}}},
    {"taken tile", {".....", ".00..", ".....", ".....", "....."}, {1, 1}, 0, {}},
    {"off the board", {".....", ".....", ".....", ".....", "....."}, {5, 0}, 0, {}},
    {"the top type never merges", {".....", ".77..", ".....", ".....", "....."}, {0, 1}, 7, {}},
    {"a chain stops at the top type",
     {"..7..", "66...", "..7..", ".....", "....."},
     {2, 1},
     6,
     {{1, 1}, {0, 1}}},
};

class RuleBookPreviewTest : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(RuleBookPreviewTest, MarksWhatWouldMerge) {
    const PreviewCase& c = GetParam();
    const RuleBook::Board board = Parse(c.rows);
    EXPECT_EQ(RuleBook::WouldMerge(board, c.at, c.type), c.merged);
}

INSTANTIATE_TEST_SUITE_P(Boards, RuleBookPreviewTest, ::testing::ValuesIn(kPreviews),
                         [](const auto& info) {
                             // GoogleTest wants unique names of letters, digits and underscores,
                             // while these hold spaces and commas: "a pair only" becomes
                             // "a_pair_only". Two names that differ only in replaced characters
                             // would clash.
                             std::string name = info.param.name;
                             // The cast matters because a plain char may be negative, and
                             // std::isalnum is undefined for negative values other than EOF.
                             for (char& ch : name) {
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

struct DrawCase {
    const char* name;
    std::vector<int> weights;
    std::vector<int> rolls;     // what the random source returns, in turn
    std::vector<int> expected;  // the type each roll picks
};

// Each type owns as many consecutive rolls as its weight, from the lightest type up. Weights {1,
// 10, 3} give roll 0 to type 0, rolls 1 to 3 to type 2 and rolls 4 to 13 to type 1.
const DrawCase kDraws[] = {
    // Ordered by weight: (1, 0), (2, 1), (0, 2); a zero weight takes no roll.
    {"LightestTypeTakesTheLowestRolls", {2, 0, 1}, {0, 1, 2}, {2, 0, 0}},
    {"EqualWeightsKeepTypeOrder", {5, 5, 5}, {0, 4, 5, 9, 10, 14}, {0, 0, 1, 1, 2, 2}},
    {"HeaviestTakesTheTopRoll", {1, 10, 3}, {0, 1, 3, 4, 13}, {0, 2, 2, 1, 1}},
};

void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

class RuleBookDrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(RuleBookDrawTest, RollPicksType) {
    const DrawCase& c = GetParam();
    int total = 0;
    for (const int weight : c.weights) {
        total += weight;
    }
    for (std::size_t i = 0; i < c.rolls.size(); ++i) {
        const int type = RuleBook::DrawType(c.weights, [&](int bound) {
            // The bound is exclusive: for {1, 10, 3} it is 14 and the highest roll is 13.
            EXPECT_EQ(bound, total);
            return c.rolls[i];
        });
        EXPECT_EQ(type, c.expected[i]) << "roll " << c.rolls[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Weights, RuleBookDrawTest, ::testing::ValuesIn(kDraws),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty table gives type 0, and all-zero weights give the last type of the ordering, here 2,
// since ties keep type order. The source must stay untouched, so that such a draw does not advance
// a seeded generator.
TEST(RuleBookTest, DrawWithoutWeightsNeverRolls) {
    int rolls = 0;
    const RuleBook::RandomSource counting = [&](int) {
        ++rolls;
        return 0;
    };
    EXPECT_EQ(RuleBook::DrawType({}, counting), 0);
    EXPECT_EQ(RuleBook::DrawType(std::vector<int>{0, 0, 0}, counting), 2);
    EXPECT_EQ(rolls, 0);
}

// The board draws off the weighted randomizer's seeded generator: on the
// same seed both picks must give the same queue, or recorded games change.
TEST(RuleBookTest, DrawMatchesTheWeightedRandomizerOnTheSameSeed) {
    // Two ties, 25 with 25 and 10 with 10, and a zero weight: the places where two ways of
    // ordering the types could differ.
    const std::vector<int> weights{30, 25, 25, 10, 0, 10, 5};
    std::map<int, int> byType;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        byType[static_cast<int>(i)] = weights[i];
    }
    WeightedRandomizer<int>::Seed(31);
    std::vector<int> expected;
    for (int i = 0; i < 500; ++i) {
        expected.push_back(WeightedRandomizer<int>::From(byType).TakeOne());
    }
    // The first run has moved the shared generator on by 500 draws, so the second must start from
    // the seed again.
    WeightedRandomizer<int>::Seed(31);
    std::vector<int> drawn;
    for (int i = 0; i < 500; ++i) {
        // Both picks must use up the generator alike, with the same bound, 105 here. One roll more
        // or less would shift the draws after it.
        drawn.push_back(RuleBook::DrawType(
            weights, [](int bound) { return WeightedRandomizer<int>::Roll(bound); }));
    }
    EXPECT_EQ(drawn, expected);
}

}  // namespace
}  // namespace pz::test
