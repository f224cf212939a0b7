#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "core/GameState.h"
#include "platform/ui/UIText.h"
#include "ui/UIScores.h"

namespace pz::test {
namespace {

// The texts and whether it is marked, for each line the screen shows.
struct Line {
    std::vector<std::string> texts;
    bool marked = false;
};

std::vector<Line> Lines(const UIScores& screen) {
    std::vector<Line> lines;
    for (std::size_t at = 0; at + UIScores::COLUMNS <= screen.cells.size();
         at += UIScores::COLUMNS) {
        Line line;
        for (std::size_t column = 0; column < UIScores::COLUMNS; ++column) {
            const UIText& cell = *screen.cells[at + column];
            line.texts.push_back(cell.GetText());
            line.marked = line.marked || cell.GetColor() == UIScores::MARK_COLOR;
        }
        if (!line.texts[0].empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

class ScoresTest : public ::testing::Test {
  protected:
    UiFixture f;

    void Finish(int population) {
        GameState::RecordFinishedGame({population, 3, 50, 12, 2, 1700000000}, 600);
    }
    // A game to continue, with its population and counts saved.
    void Running(int population) {
        GameState::SavePopulationScore(population);
        GameState::SaveBlockType("Tile_0_0", 5);
        GameState::SaveGameCounts({40, 9, 3, 300});
        GameState::SaveNextBlocks({0, 1, 0});
    }
};

TEST_F(ScoresTest, TheLastFinishedGameIsMarkedWhereItEntered) {
    Finish(900);
    Finish(300);
    Finish(500);  // the last one, second
    const std::vector<Line> lines = Lines(*f.ShowNow<UIScores>());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].texts[0], "2.");
    EXPECT_EQ(lines[1].texts[1], "500");
    EXPECT_EQ(lines[1].texts[6], "2023-11-14");
    EXPECT_FALSE(lines[0].marked);
    EXPECT_TRUE(lines[1].marked);
    EXPECT_FALSE(lines[2].marked);
}

// A game to continue stands where its population puts it now, marked and
// dated "Now"; the list itself is not changed by looking.
TEST_F(ScoresTest, TheGameToContinueIsShownWhereItStandsNow) {
    Finish(900);
    Finish(300);
    Running(600);
    const std::vector<Line> lines = Lines(*f.ShowNow<UIScores>());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].texts,
              (std::vector<std::string>{"2.", "600", "Office tower", "40", "9", "3", "Now"}));
    EXPECT_TRUE(lines[1].marked);
    EXPECT_FALSE(lines[2].marked) << "the last finished game is not marked meanwhile";
    EXPECT_EQ(GameState::LoadScores().size(), 2u);
}

TEST_F(ScoresTest, AGameToContinueBelowAFullListIsNotShown) {
    for (int i = 1; i <= 10; ++i) {
        Finish(1000 * i);
    }
    Running(10);
    const std::vector<Line> lines = Lines(*f.ShowNow<UIScores>());
    ASSERT_EQ(lines.size(), 10u);
    for (const Line& line : lines) {
        EXPECT_FALSE(line.marked) << line.texts[1];
    }
}

}  // namespace
}  // namespace pz::test
