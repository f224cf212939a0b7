/*
 * Starts the game with a fixed seed in a scratch directory, gets past the tutorial hint and takes
 * one dump of the waiting board as the reference. The pointer then visits a free tile and a taken
 * one, and the taken one is clicked. Later dumps are compared with that reference, so nothing may
 * change the board between taking it and the last check.
 */
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/GameProcess.h"
#include "support/ScopedEnv.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The real binary: what `dump` says of the ghost preview, and that a
// click on a taken tile leaves the board and the save as they were.
class PlacementPreviewRunTest : public ::testing::Test {
  protected:
    fs::path dir;

    // The process id keeps parallel runs apart; a directory left by an earlier process with the
    // same id is cleared first.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("plazora-preview-run-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "config");
    }
    void TearDown() override { fs::remove_all(dir); }

    static bool CanBuild(const json& s) {
        return s.contains("grid") && s["sharedGameData"]["gameAction"] == "HighscoreGame" &&
               s["sharedGameData"]["isGridReady"].get<bool>();
    }
    static std::string Point(const json& s, int index) {
        const json& point = s["grid"]["tileScreenPoints"][index];
        std::ostringstream out;
        out << point[0].get<double>() << " " << point[1].get<double>();
        return out.str();
    }
};

TEST_F(PlacementPreviewRunTest, DumpShowsTheGhostAndARefusedClickChangesNothing) {
    // Set before the game is started, since a process gets its environment at launch.
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").c_str());
    GameProcess game(dir / "data", {"--seed", "11", "--quickstart"});
    // The button can be listed before it is interactable, so its presence alone does not end the
    // wait.
    game.WaitFor([](const json& s) {
        for (const json& button : s.value("buttons", json::array())) {
            if (button["name"] == "HintNoButton" && button["interactable"].get<bool>()) {
                return true;
            }
        }
        return false;
    });
    game.Send("click-button HintNoButton");
    const json ready = game.WaitFor(CanBuild);
    ASSERT_TRUE(CanBuild(ready));
    const json tiles = ready["grid"]["tiles"];
    // Each index ends as the last tile of its kind; -1 remains if there is none, which the asserts
    // stop before it is used as an index.
    int freeTile = -1;
    int takenTile = -1;
    for (int i = 0; i < 25; ++i) {
        (tiles[i] == -1 ? freeTile : takenTile) = i;
    }
    ASSERT_GE(freeTile, 0);
    ASSERT_GE(takenTile, 0);

    game.Send("move " + Point(ready, freeTile));
    game.Send("frames 2");
    const json hovering = *game.Dump();
    const json& preview = hovering["grid"]["preview"];
    ASSERT_TRUE(preview.is_object()) << hovering["grid"].dump();
    // Tiles are numbered row by row in fives: index 7 gives [1, 2].
    EXPECT_EQ(preview["tile"], json::array({freeTile / 5, freeTile % 5}));
    EXPECT_EQ(preview["type"], ready["grid"]["nextBlocks"][0]);
    EXPECT_TRUE(preview["merges"].is_array());

    game.Send("move " + Point(ready, takenTile));
    game.Send("frames 2");
    const json overTaken = *game.Dump();
    EXPECT_TRUE(overTaken["grid"]["preview"].is_null()) << "no ghost on a taken tile";

    game.Send("click-tile " + std::to_string(takenTile / 5) + " " + std::to_string(takenTile % 5));
    // Gives a wrongly accepted click time to show in the dump.
    game.Send("wait 1");
    const json after = *game.Dump();
    EXPECT_EQ(after["grid"]["tiles"], tiles);
    EXPECT_EQ(after["grid"]["nextBlocks"], ready["grid"]["nextBlocks"]);
    EXPECT_EQ(after["sharedGameData"]["populationScore"],
              ready["sharedGameData"]["populationScore"]);
    EXPECT_EQ(after["gameState"], ready["gameState"]);
    EXPECT_TRUE(CanBuild(after));
    EXPECT_EQ(game.Finish(), 0) << game.Errors();
}

}  // namespace
}  // namespace pz::test
