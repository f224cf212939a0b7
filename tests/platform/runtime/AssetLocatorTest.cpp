#include "platform/runtime/AssetLocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameFacts.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace pz {
namespace {

using test::ScopedEnv;
namespace fs = std::filesystem;

// An installed prefix in a temporary folder: <prefix>/bin/<binary>, and asset
// folders placed where a test wants them.
class AssetLocatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        prefix_ = test::MakeTempFolder("assets");
        ASSERT_FALSE(prefix_.empty());
        fs::create_directories(prefix_ / "bin");
    }
    void TearDown() override { fs::remove_all(prefix_); }

    // A folder that holds what makes it an asset folder.
    fs::path MakeAssets(const fs::path& folder) const {
        fs::create_directories(folder / "SharedData");
        std::ofstream(folder / "SharedData" / "SharedGameData.json") << "{}";
        return folder;
    }
    fs::path Binary(const char* name) const { return prefix_ / "bin" / name; }

    fs::path prefix_;
};

const AssetLocator::Search kOtherGame{"OTHERGAME_ASSETS", "othergame", {}};

TEST_F(AssetLocatorTest, AnotherApplicationLooksInItsOwnShareFolder) {
    const ScopedEnv ours(GameFacts::kAssetsVariable, nullptr);
    const ScopedEnv theirs("OTHERGAME_ASSETS", nullptr);
    MakeAssets(prefix_ / "share" / "plazora");
    const fs::path assets = MakeAssets(prefix_ / "share" / "othergame" / "assets");

    const AssetLocator::Result other = AssetLocator::Locate(Binary("othergame"), kOtherGame);
    ASSERT_TRUE(other.found);
    EXPECT_EQ(*other.found, assets);
    EXPECT_EQ(other.searched.front(), prefix_ / "bin" / "assets");
    EXPECT_EQ(other.searched.back(), assets);

    // The game's own search still finds the game's folder, not the other one.
    const AssetLocator::Result game =
        AssetLocator::Locate(Binary("plazora"), GameFacts::AssetSearch());
    ASSERT_TRUE(game.found);
    EXPECT_EQ(*game.found, prefix_ / "share" / "plazora");
}

// A layout set at build time (the Debian games one: bin/ as games/, the
// assets under share/games/) is found from the binary, and only there.
TEST_F(AssetLocatorTest, TheBuildsLayoutIsFoundFromTheBinary) {
    const ScopedEnv theirs("OTHERGAME_ASSETS", nullptr);
    fs::create_directories(prefix_ / "games");
    MakeAssets(prefix_ / "share" / "othergame");
    const AssetLocator::Search games{"OTHERGAME_ASSETS", "othergame", "../share/games/othergame"};
    const fs::path binary = prefix_ / "games" / "othergame";
    EXPECT_FALSE(AssetLocator::Locate(binary, games).found);
    const fs::path assets = MakeAssets(prefix_ / "share" / "games" / "othergame");
    const AssetLocator::Result result = AssetLocator::Locate(binary, games);
    ASSERT_TRUE(result.found);
    EXPECT_EQ(*result.found, assets);
    EXPECT_EQ(result.searched.back(), assets) << "named without ..";
}

TEST_F(AssetLocatorTest, OnlyTheApplicationsOwnVariableChoosesTheFolder) {
    const fs::path chosen = MakeAssets(prefix_ / "chosen");
    MakeAssets(prefix_ / "share" / "othergame");
    {
        // Another application's variable is none of its business.
        const ScopedEnv ours(GameFacts::kAssetsVariable, chosen.c_str());
        const ScopedEnv theirs("OTHERGAME_ASSETS", nullptr);
        const AssetLocator::Result result = AssetLocator::Locate(Binary("othergame"), kOtherGame);
        ASSERT_TRUE(result.found);
        EXPECT_EQ(*result.found, prefix_ / "share" / "othergame");
    }
    {
        // Its own variable is the only place looked at, even when wrong.
        const ScopedEnv theirs("OTHERGAME_ASSETS", (prefix_ / "missing").c_str());
        const AssetLocator::Result result = AssetLocator::Locate(Binary("othergame"), kOtherGame);
        EXPECT_FALSE(result.found);
        ASSERT_EQ(result.searched.size(), 1u);
        EXPECT_EQ(result.searched[0], prefix_ / "missing");
    }
    const ScopedEnv theirs("OTHERGAME_ASSETS", chosen.c_str());
    const AssetLocator::Result result = AssetLocator::Locate(Binary("othergame"), kOtherGame);
    ASSERT_TRUE(result.found);
    EXPECT_EQ(*result.found, chosen);
}

}  // namespace
}  // namespace pz
