#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/GameProcess.h"
#include "support/ScopedEnv.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Seeded games replayed through the real binary, whose final state must stay
// exactly what it was when the replay was recorded. They guard changes meant
// to leave the game's behaviour alone (moving code, speeding things up): any
// difference in the board, the queue, the scores or the screen state fails.
//
// After a change that is meant to alter play, re-record with
//     PLAZORA_UPDATE_GOLDEN=1 build/plazora_tests --gtest_filter='GoldenReplay*'
// and say in the commit why the recorded games changed.
struct Replay {
    std::string name;  // tests/golden/NAME.script and NAME.expected.json
    int seed;
};

void PrintTo(const Replay& replay, std::ostream* out) {
    *out << replay.name << " (seed " << replay.seed << ")";
}

const Replay kReplays[] = {
    {"opening", 7},
    {"rows", 11},
    {"to-game-over", 3},
};

fs::path GoldenDir() {
    return fs::path(PLAZORA_TEST_DIR) / "golden";
}

// The integers that decide a game; presentation (positions, object and
// process counts, timings) is left out so that it may change freely.
json Essentials(const json& dump) {
    json out;
    const json& data = dump.at("sharedGameData");
    for (const char* key : {"gameAction", "isRunning", "populationScore", "highestBuilding",
                            "currentJokerPoints", "jokerPointLimit", "currentJokerCards"}) {
        out["sharedGameData"][key] = data.at(key);
    }
    if (dump.contains("grid")) {
        out["grid"]["tiles"] = dump["grid"].at("tiles");
        out["grid"]["nextBlocks"] = dump["grid"].at("nextBlocks");
    }
    const json& state = dump.at("gameState");
    for (const char* key : {"isGameSaved", "highscoreValue"}) {
        out["gameState"][key] = state.at(key);
    }
    return out;
}

class GoldenReplayTest : public ::testing::TestWithParam<Replay> {
  protected:
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("plazora-golden-" + GetParam().name + "-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "config");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Plays the script line by line and returns the state of its last `dump`.
    json Play(const Replay& replay) {
        ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").c_str());
        GameProcess game(dir / "data", {"--seed", std::to_string(replay.seed), "--quickstart"});
        std::ifstream script(GoldenDir() / (replay.name + ".script"));
        EXPECT_TRUE(script.good()) << "no script for " << replay.name;
        json last;
        std::string line;
        while (std::getline(script, line)) {
            game.Send(line);
            if (line == "dump") {
                auto dump = game.ReadDump();
                if (!dump) {
                    ADD_FAILURE() << "the game stopped answering; stderr:\n" << game.Errors();
                    return json::object();
                }
                last = *dump;
            }
        }
        EXPECT_EQ(game.Finish(), 0) << game.Errors();
        return last;
    }
};

TEST_P(GoldenReplayTest, FinalStateMatchesTheRecording) {
    const Replay& replay = GetParam();
    const json actual = Essentials(Play(replay));
    const fs::path expectedFile = GoldenDir() / (replay.name + ".expected.json");
    if (std::getenv("PLAZORA_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(expectedFile) << actual.dump(2) << "\n";
        GTEST_SKIP() << "recorded " << expectedFile;
    }
    std::ifstream in(expectedFile);
    ASSERT_TRUE(in.good()) << "no recording at " << expectedFile;
    const json expected = json::parse(in);
    EXPECT_EQ(actual, expected) << "diff from the recording: "
                                << json::diff(expected, actual).dump();
}

INSTANTIATE_TEST_SUITE_P(Games, GoldenReplayTest, ::testing::ValuesIn(kReplays),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace pz::test
