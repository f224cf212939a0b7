#include "content/IslandLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace pz {
namespace {

using Cell = IslandLayout::Cell;
using Kind = IslandLayout::Kind;

std::map<std::pair<int, int>, Cell> CellsByPlace() {
    std::map<std::pair<int, int>, Cell> cells;
    for (const IslandLayout::Block& block : IslandLayout::Blocks()) {
        for (const Cell& cell : block.cells) {
            EXPECT_TRUE(cells.emplace(std::make_pair(cell.x, cell.z), cell).second)
                << "two columns on " << cell.x << "," << cell.z;
        }
    }
    return cells;
}

TEST(IslandLayoutTest, LeavesTheBoardAndThePierFree) {
    for (const auto& [place, cell] : CellsByPlace()) {
        EXPECT_FALSE(IslandLayout::IsBoard(place.first, place.second))
            << place.first << "," << place.second;
        EXPECT_FALSE(IslandLayout::IsQueuePier(place.first, place.second))
            << place.first << "," << place.second;
    }
    // The pier's deck spans x -1.45..-0.55 and z 0.5..3.5.
    for (int z = 1; z <= 3; ++z) {
        EXPECT_TRUE(IslandLayout::IsQueuePier(-1, z));
    }
    EXPECT_FALSE(IslandLayout::IsQueuePier(-1, 0));
    EXPECT_FALSE(IslandLayout::IsQueuePier(-1, 4));
}

// No gap in the ring: every place within three cells of the board, other
// than the board and the pier, has its column.
TEST(IslandLayoutTest, RingsTheBoardWithoutGaps) {
    const auto cells = CellsByPlace();
    for (int x = -3; x <= 7; ++x) {
        for (int z = -3; z <= 7; ++z) {
            if (IslandLayout::IsBoard(x, z) || IslandLayout::IsQueuePier(x, z)) {
                continue;
            }
            EXPECT_TRUE(cells.contains({x, z})) << "hole at " << x << "," << z;
        }
    }
}

TEST(IslandLayoutTest, GrassAroundTheBoardAndOpenWaterUnderThePier) {
    const auto cells = CellsByPlace();
    for (const auto& [place, cell] : cells) {
        const auto [x, z] = place;
        const bool grassSide =
            (x == 5 && z >= 0 && z <= 4) || ((z == -1 || z == 5) && x >= 0 && x <= 4);
        const bool bay = (x == -1 && (z == 0 || z == 4)) || (x == -2 && z >= 0 && z <= 4);
        if (grassSide) {
            EXPECT_EQ(cell.kind, Kind::Ground) << x << "," << z;
        }
        if (bay) {
            EXPECT_EQ(cell.kind, Kind::Water) << x << "," << z;
        }
        // The grass lies below the board, the sea below the pier's deck.
        EXPECT_LT(cell.top, 0.0f) << x << "," << z;
        if (cell.kind == Kind::Water) {
            EXPECT_LT(cell.top, -0.5f) << x << "," << z;
        }
    }
}

TEST(IslandLayoutTest, HasEveryKindOfScenery) {
    std::set<Kind> kinds;
    std::set<IslandLayout::Plant> plants;
    for (const auto& [place, cell] : CellsByPlace()) {
        kinds.insert(cell.kind);
        plants.insert(cell.plant);
        if (cell.plant != IslandLayout::Plant::None) {
            EXPECT_EQ(cell.kind, Kind::Ground);
            EXPECT_LE(std::abs(cell.plantOffset.x), 0.3f);
            EXPECT_LE(std::abs(cell.plantOffset.y), 0.3f);
        }
    }
    EXPECT_EQ(kinds.size(), 3u);
    EXPECT_EQ(plants.size(), 3u);
}

// Sectors round the board, each rising as one: none empty, each compact
// around its own position.
TEST(IslandLayoutTest, BlocksAreCompactSectors) {
    const auto& blocks = IslandLayout::Blocks();
    EXPECT_EQ(blocks.size(), static_cast<std::size_t>(IslandLayout::kBlockCount));
    for (const IslandLayout::Block& block : blocks) {
        ASSERT_FALSE(block.cells.empty());
        EXPECT_EQ(block.position.y, 0.0f);
        for (const Cell& cell : block.cells) {
            const float dx = static_cast<float>(cell.x) - block.position.x;
            const float dz = static_cast<float>(cell.z) - block.position.z;
            EXPECT_LT(std::sqrt(dx * dx + dz * dz), 9.0f);
        }
    }
    // The first block holds the bay under the pier, where the rise begins.
    bool bay = false;
    for (const Cell& cell : blocks.front().cells) {
        bay = bay || (cell.x == -2 && cell.z == 2);
    }
    EXPECT_TRUE(bay);
}

}  // namespace
}  // namespace pz
