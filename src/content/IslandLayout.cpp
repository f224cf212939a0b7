#include "content/IslandLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/Models.h"

namespace pz {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kBoardSize = 5;
// The area searched for cells, wider than the sea in every direction.
constexpr int kScanMin = -10;
constexpr int kScanMax = kBoardSize + 10;
// How far from the board the grass reaches, and the sea, before the noise.
constexpr float kLandRadius = 3.0f;
constexpr float kSeaRadius = 8.6f;
constexpr float kLandTop = -0.28f;

enum Salt : int {
    kCoast = 1,
    kSeaEdge,
    kTerrace,
    kRockChance,
    kRockLook,
    kGroundLook,
    kPlantChance,
    kPlantLook,
    kOffsetX,
    kOffsetZ,
    kTurn,
    kSize,
};

// A fixed number in [0, 1) for a cell and a purpose.
float Hash(int x, int z, Salt salt) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u;
    h ^= static_cast<std::uint32_t>(z) * 0xd8163841u;
    h ^= static_cast<std::uint32_t>(salt) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    h *= 0x27d4eb2du;
    h ^= h >> 16;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

int Pick(int x, int z, Salt salt, int count) {
    return std::min(static_cast<int>(Hash(x, z, salt) * static_cast<float>(count)), count - 1);
}

// Distance from a cell's centre to the nearest board cell's centre.
float BoardDistance(int x, int z) {
    const int dx = std::max({0, -x, x - (kBoardSize - 1)});
    const int dz = std::max({0, -z, z - (kBoardSize - 1)});
    return std::sqrt(static_cast<float>(dx * dx + dz * dz));
}

}  // namespace

bool IslandLayout::IsBoard(int x, int z) {
    return x >= 0 && x < kBoardSize && z >= 0 && z < kBoardSize;
}

// The pier's deck covers x -1.45..-0.55 and z 0.5..3.5.
bool IslandLayout::IsQueuePier(int x, int z) {
    return x == -1 && z >= 1 && z <= 3;
}

// Open water under and around the pier, so it stands out over the sea.
bool IslandLayout::IsBay(int x, int z) {
    if (IsQueuePier(x, z)) {
        return false;
    }
    return ((x == -1 || x == -2) && z >= 0 && z < kBoardSize) || (x == -3 && z >= 1 && z <= 3);
}

bool IslandLayout::IsLand(int x, int z) {
    if (IsBoard(x, z) || IsQueuePier(x, z) || IsBay(x, z)) {
        return false;
    }
    const float r = BoardDistance(x, z);
    // The board's neighbours are always grass; farther out the coast wanders.
    return r <= 1.0f || r + (Hash(x, z, kCoast) - 0.5f) * 0.9f <= kLandRadius;
}

bool IslandLayout::IsSea(int x, int z) {
    if (IsBay(x, z)) {
        return true;
    }
    if (IsBoard(x, z) || IsQueuePier(x, z) || IsLand(x, z)) {
        return false;
    }
    return BoardDistance(x, z) + (Hash(x, z, kSeaEdge) - 0.5f) * 0.6f <= kSeaRadius;
}

bool IslandLayout::TouchesLand(int x, int z) {
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    return std::any_of(std::begin(steps), std::end(steps),
                       [&](const int(&d)[2]) { return IsLand(x + d[0], z + d[1]); });
}

IslandLayout::Cell IslandLayout::MakeCell(int x, int z) {
    Cell cell;
    cell.x = x;
    cell.z = z;
    const float r = BoardDistance(x, z);
    if (IsSea(x, z)) {
        cell.kind = Kind::Water;
        cell.top = kSeaLevel;
        // Boulders along the coast and a few out in the open sea; the bay
        // under the pier stays clear.
        const bool coast = !IsBay(x, z) && TouchesLand(x, z);
        const float chance = Hash(x, z, kRockChance);
        if ((coast && chance < 0.22f) || (!coast && r > 3.0f && r < 6.0f && chance < 0.025f)) {
            cell.kind = Kind::Rock;
            cell.top = kSeaLevel + 0.12f;
            cell.variant = 1 + Pick(x, z, kRockLook, models::kRockVariants - 1);  // with boulders
        }
        return cell;
    }
    // Low terraces that step down towards the coast.
    cell.top = kLandTop - 0.07f * static_cast<float>(Pick(x, z, kTerrace, 3)) -
               0.06f * std::max(0.0f, r - 1.0f);
    cell.kind = Kind::Ground;
    cell.variant = Pick(x, z, kGroundLook, models::kGroundVariants);
    AddPlant(cell);
    return cell;
}

void IslandLayout::AddPlant(Cell& cell) {
    const int x = cell.x;
    const int z = cell.z;
    const float chance = Hash(x, z, kPlantChance);
    // Right in front of the board (towards the camera) only low bushes, so
    // nothing hides the near tiles.
    const bool inFront = (x < 0 || z >= kBoardSize) && BoardDistance(x, z) < 1.5f;
    if (inFront) {
        cell.plant = chance < 0.3f ? Plant::Bush : Plant::None;
    } else if (chance < 0.42f) {
        cell.plant = Plant::Tree;
    } else if (chance < 0.62f) {
        cell.plant = Plant::Bush;
    }
    if (cell.plant == Plant::None) {
        return;
    }
    cell.plantVariant = Pick(x, z, kPlantLook, models::kTreeVariants);
    cell.plantOffset = {(Hash(x, z, kOffsetX) - 0.5f) * 0.4f, (Hash(x, z, kOffsetZ) - 0.5f) * 0.4f};
    cell.plantTurn = Hash(x, z, kTurn) * 2.0f * kPi;
    const float size = Hash(x, z, kSize);
    cell.plantScale = cell.plant == Plant::Tree ? 0.9f + 0.45f * size : 0.8f + 0.5f * size;
}

// Sector 0 is the bay on the board's -x side; the numbers go round the board
// through -z, +x and +z.
int IslandLayout::SectorOf(int x, int z) {
    const float centre = 0.5f * static_cast<float>(kBoardSize - 1);
    const float width = 2.0f * kPi / static_cast<float>(kBlockCount);
    float angle = std::atan2(static_cast<float>(z) - centre, static_cast<float>(x) - centre) -
                  (kPi - 0.5f * width);
    angle = std::fmod(angle + 4.0f * kPi, 2.0f * kPi);
    return std::min(static_cast<int>(angle / width), kBlockCount - 1);
}

std::vector<IslandLayout::Block> IslandLayout::Build() {
    std::vector<Block> blocks(kBlockCount);
    for (int x = kScanMin; x <= kScanMax; ++x) {
        for (int z = kScanMin; z <= kScanMax; ++z) {
            if (IsLand(x, z) || IsSea(x, z)) {
                blocks[static_cast<std::size_t>(SectorOf(x, z))].cells.push_back(MakeCell(x, z));
            }
        }
    }
    for (Block& block : blocks) {
        glm::vec2 sum(0.0f);
        for (const Cell& cell : block.cells) {
            sum += glm::vec2(static_cast<float>(cell.x), static_cast<float>(cell.z));
        }
        const glm::vec2 mean =
            block.cells.empty() ? glm::vec2(0.0f) : sum / static_cast<float>(block.cells.size());
        block.position = {std::round(mean.x), 0.0f, std::round(mean.y)};
    }
    std::erase_if(blocks, [](const Block& block) { return block.cells.empty(); });
    return blocks;
}

const std::vector<IslandLayout::Block>& IslandLayout::Blocks() {
    static const std::vector<Block> blocks = Build();
    return blocks;
}

}  // namespace pz
