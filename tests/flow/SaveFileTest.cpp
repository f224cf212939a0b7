#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/Console.h"
#include "platform/store/KeyValueStore.h"
#include "support/GameProcess.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The real binary against save files made by hand, as a damaged disk, a
// hand edit, another program or a newer version of the game leaves them.
class SaveFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("plazora-savefile-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(Data());
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Data() const { return dir_ / "data"; }
    fs::path SaveFile() const { return Data() / "plazora.db"; }

    // A save as the game writes it, changed by `edit`.
    void WriteSave(const std::function<void(KeyValueStore&)>& edit) {
        Console quiet;
        quiet.SetEcho(false);
        KeyValueStore store(SaveFile(), quiet);
        store.SetInt("tutorialHint", 1);
        store.SetInt("Sound", 1);
        edit(store);
    }

    // A game to continue: two houses side by side and a house next in the
    // queue, so building at (0, 2) merges three.
    static void BoardAboutToMerge(KeyValueStore& store) {
        for (int x = 0; x < 5; ++x) {
            for (int z = 0; z < 5; ++z) {
                store.SetInt("Tile_" + std::to_string(x) + "_" + std::to_string(z) + "-blockType",
                             x == 0 && z < 2 ? 0 : -1);
            }
        }
        for (int nr = 0; nr < 3; ++nr) {
            store.SetInt("nextBlocks" + std::to_string(nr), 0);
        }
        store.SetInt("IsGameSaved", 1);
    }

    std::unique_ptr<GameProcess> Start() {
        return std::make_unique<GameProcess>(Data(), std::vector<std::string>{"--seed", "3"});
    }

    static std::string Action(const json& state) {
        return state["sharedGameData"]["gameAction"].get<std::string>();
    }
    static bool BoardReady(const json& state) {
        return Action(state) == "HighscoreGame" && state.contains("grid") &&
               state["grid"]["isInitialized"].get<bool>() &&
               state["grid"]["isNextTileReady"].get<bool>() &&
               state["grid"]["isMergeProcessComplete"].get<bool>();
    }
    static json InMainMenu(GameProcess& game) {
        return game.WaitFor([](const json& s) {
            if (Action(s) != "MainMenu" || !s.contains("buttons")) {
                return false;
            }
            for (const auto& button : s["buttons"]) {
                if (button["name"] == "ContinueButton") {
                    return button["interactable"].get<bool>();
                }
            }
            return false;
        });
    }

    fs::path dir_;
};

// Another program holds the save file's write lock until the game quits: the
// turn cannot be saved, the game says so once and plainly, and fails.
TEST_F(SaveFileTest, SaveThatFailsUntilQuitIsReportedAndFailsTheRun) {
    WriteSave(BoardAboutToMerge);
    auto game = Start();
    InMainMenu(*game);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(SaveFile().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    game->Send("click-button ContinueButton");
    game->WaitFor(BoardReady);
    game->Send("click-tile 0 2");
    game->Send("frames 2");
    game->WaitFor(BoardReady);
    game->Send("wait 5");  // a few retries, all failing
    game->Send("quit");
    EXPECT_EQ(game->Finish(), 1);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    const std::string errors = game->Errors();
    EXPECT_EQ(Count(errors, "the last turns could not be saved"), 1) << errors;
    EXPECT_EQ(Count(errors, "are lost"), 1) << errors;
    EXPECT_EQ(Count(errors, "next attempt"), 0) << errors;
    EXPECT_EQ(Count(errors, "tried again"), 1) << "a lasting fault is reported once\n" << errors;
}

TEST_F(SaveFileTest, GameToContinueWithoutItsBoardIsSetAside) {
    WriteSave([](KeyValueStore& store) {
        store.SetInt("IsGameSaved", 1);
        store.SetInt("populationScore", 400);
    });
    auto game = Start();
    const json state = InMainMenu(*game);
    EXPECT_FALSE(state["gameState"]["isGameSaved"].get<bool>()) << "Continue stays closed";
    game->Send("quit");
    EXPECT_EQ(game->Finish(), 0);
    const std::string errors = game->Errors();
    EXPECT_EQ(Count(errors, "cannot be read"), 1) << errors;
    EXPECT_EQ(Count(errors, "not its board"), 1) << errors;
    int movedAside = 0;
    for (const auto& entry : fs::directory_iterator(Data())) {
        const std::string name = entry.path().filename().string();
        movedAside += name.find(".damaged-") != std::string::npos && !name.ends_with("-wal") &&
                      !name.ends_with("-shm");
    }
    EXPECT_EQ(movedAside, 1);
}

// A hand-edited score near the integer limit must not wrap into a negative
// one when the next merge adds to it.
TEST_F(SaveFileTest, HandEditedScoreNearTheLimitDoesNotOverflow) {
    WriteSave([](KeyValueStore& store) {
        BoardAboutToMerge(store);
        store.SetInt("populationScore", INT_MAX - 5);
    });
    auto game = Start();
    InMainMenu(*game);
    game->Send("click-button ContinueButton");
    json state = game->WaitFor(BoardReady);
    game->Send("click-tile 0 2");
    game->Send("frames 2");
    state = game->WaitFor(BoardReady);
    game->Send("frames 3");
    state = *game->Dump();
    game->Send("quit");
    EXPECT_EQ(game->Finish(), 0) << game->Errors();
    EXPECT_EQ(state["grid"]["tiles"][2], 1) << "the three houses merged where the last was built";
    const int score = state["sharedGameData"]["populationScore"].get<int>();
    EXPECT_GT(score, 0);
    Console quiet;
    quiet.SetEcho(false);
    EXPECT_EQ(KeyValueStore(SaveFile(), quiet).GetInt("populationScore"), score);
}

TEST_F(SaveFileTest, SaveOfANewerVersionIsLeftAsItIsAndFailsTheRun) {
    WriteSave(BoardAboutToMerge);
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(SaveFile().c_str(), &raw), SQLITE_OK);
        sqlite3_exec(raw, "PRAGMA user_version = 9", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    const auto files = [this] {
        std::map<std::string, std::string> bytes;
        for (const auto& entry : fs::directory_iterator(Data())) {
            // The shared-memory index is not data: every reader may rebuild it;
            // the empty lock file is the running copy's claim on the folder.
            const std::string name = entry.path().filename().string();
            if (name == "plazora.lock")
                continue;
            bytes[name] = name.ends_with("-shm") ? "" : ReadBytes(entry.path());
        }
        return bytes;
    };
    const std::map<std::string, std::string> before = files();
    auto game = Start();
    EXPECT_EQ(game->Finish(), 1);
    EXPECT_NE(game->Errors().find("newer version"), std::string::npos) << game->Errors();
    EXPECT_EQ(files(), before) << "nothing written, nothing moved";
}

// A link planted where the data folder's write probe used to go must not
// have the game write through it.
TEST_F(SaveFileTest, WriteProbeNeverFollowsALink) {
    const fs::path victim = dir_ / "victim";
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, Data() / ".write-test");
    auto game = Start();
    InMainMenu(*game);
    game->Send("quit");
    EXPECT_EQ(game->Finish(), 0);
    EXPECT_EQ(ReadBytes(victim), "precious");
}

}  // namespace
}  // namespace pz::test
