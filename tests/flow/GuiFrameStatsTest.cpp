#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/GameProcess.h"
#include "support/XvfbSession.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

bool Offers(const json& s, const std::string& button) {
    for (const auto& b : s.value("buttons", json::array())) {
        if (b["name"] == button && !b["disabled"].get<bool>() && b["interactable"].get<bool>()) {
            return true;
        }
    }
    return false;
}

bool BoardWaits(const json& s) {
    return s.value("/sharedGameData/gameAction"_json_pointer, std::string()) == "HighscoreGame" &&
           s.contains("grid") && s["grid"]["isInitialized"].get<bool>() &&
           s["grid"]["isNextTileReady"].get<bool>() &&
           s["grid"]["isMergeProcessComplete"].get<bool>() && s["processes"].get<int>() == 0;
}

// The window's frame counters in the dump, and what they say of a board at
// rest: once a turn's building has landed and the next one has grown in on
// the pier, nothing on screen moves, so every frame puts back the world the
// renderer kept. Bodies settling invisibly on the pier once made it draw
// the world again for more than another second.
TEST(GuiFrameStatsTest, FramesAtRestAfterALandingAllKeepTheWorld) {
    std::string error;
    if (SharedDisplay(error) == nullptr) {
        FAIL() << "the window tests need Xvfb (scripts/install-deps installs it): " << error;
    }
    const fs::path dir =
        fs::temp_directory_path() / ("plazora-gui-stats-" + std::to_string(getpid()));
    fs::remove_all(dir);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    constexpr int kFrames = 10;

    // A coarse frame time keeps the software-rendered frames few; the
    // physics still steps at its own fixed rate.
    GameProcess game(dir / "data",
                     {"--size", "480x270", "--seed", "3", "--quickstart", "--frame-time", "0.05"},
                     false);
    json state = game.WaitFor([](const json& s) { return Offers(s, "HintNoButton"); }, 30.0, 0.25);
    game.Send("click-button HintNoButton");
    state = game.WaitFor(BoardWaits, 30.0, 0.25);
    ASSERT_TRUE(state.contains("render")) << "a windowed game's dump names its frames";
    int free = -1;
    for (int i = 0; i < 25 && free < 0; ++i) {
        if (state["grid"]["tiles"][i] == -1)
            free = i;
    }
    ASSERT_GE(free, 0);
    game.Send("click-tile " + std::to_string(free / 5) + " " + std::to_string(free % 5));
    // The building flies, lands, and the queue's next one grows in on the
    // pier within 2 s; the pier's bodies are at rest to the eye then.
    game.Send("wait 2.4");
    const std::optional<json> before = game.Dump();
    game.Send("frames " + std::to_string(kFrames));
    const std::optional<json> after = game.Dump();
    game.Send("quit");
    EXPECT_EQ(game.Finish(), 0) << game.Errors();
    ASSERT_TRUE(before && after);
    ASSERT_NE((*after)["grid"]["tiles"][free], -1) << "the building never landed";
    const json& a = (*before)["render"];
    const json& b = (*after)["render"];
    EXPECT_EQ(b["frames"].get<int>() - a["frames"].get<int>(), kFrames);
    EXPECT_EQ(b["keptWorldFrames"].get<int>() - a["keptWorldFrames"].get<int>(), kFrames)
        << "frames that drew the world again at rest";
    EXPECT_GT(b["frameSeconds"].get<double>(), a["frameSeconds"].get<double>());
    EXPECT_GE(b["mainThreadCpuSeconds"].get<double>(), a["mainThreadCpuSeconds"].get<double>());
    if (!HasFailure())
        fs::remove_all(dir);
}

}  // namespace
}  // namespace pz::test
