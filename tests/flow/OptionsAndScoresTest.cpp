#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/GameProcess.h"
#include "support/ScopedEnv.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string Action(const json& state) {
    return state.value("sharedGameData", json::object()).value("gameAction", "");
}

// The shown option rows of the Options screen by their option key.
std::map<std::string, json> OptionRows(const json& state) {
    std::map<std::string, json> rows;
    for (const json& screen : state.value("acitveUIEntities", json::array())) {
        for (const json& button : screen["buttons"]) {
            if (button.contains("option")) {
                rows[button["option"].get<std::string>()] = button;
            }
        }
    }
    return rows;
}

bool ShowsText(const json& state, const std::string& text) {
    for (const json& screen : state.value("acitveUIEntities", json::array())) {
        for (const json& shown : screen["texts"]) {
            if (shown.get<std::string>().find(text) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

fs::path GoldenScript(const std::string& name) {
    return fs::path(PLAZORA_TEST_DIR) / "golden" / (name + ".script");
}

class OptionsAndScoresTest : public ::testing::Test {
  protected:
    fs::path dir;
    std::optional<ScopedEnv> config;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("plazora-options-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "config" / "plazora");
        config.emplace("XDG_CONFIG_HOME", (dir / "config").c_str());
    }
    void TearDown() override {
        config.reset();
        fs::remove_all(dir);
    }

    fs::path SettingsFile() const { return dir / "config" / "plazora" / "settings.ini"; }
    fs::path Data() const { return dir / "data"; }

    // The screen state settled with its screen taking the pointer (the
    // state's first frames still read as the main menu's).
    static json WaitForAction(GameProcess& game, const std::string& action) {
        return game.WaitFor([&](const json& s) {
            if (Action(s) != action) {
                return false;
            }
            const json buttons = s.value("buttons", json::array());
            return std::any_of(buttons.begin(), buttons.end(),
                               [](const json& b) { return b.value("interactable", false); });
        });
    }
    static json OpenOptions(GameProcess& game) {
        WaitForAction(game, "MainMenu");
        game.Send("click-button OptionsButton");
        return WaitForAction(game, "Options");
    }
    static json Key(GameProcess& game, const std::string& key) {
        game.Send("key " + key);
        game.Send("frames 2");
        return *game.Dump();
    }

    // Plays a golden script's lines; the last dump it asks for.
    static json Replay(GameProcess& game, const std::string& name) {
        std::ifstream script(GoldenScript(name));
        json last;
        for (std::string line; std::getline(script, line);) {
            game.Send(line);
            if (line == "dump") {
                last = game.ReadDump().value_or(json::object());
            }
        }
        return last;
    }
};

// With the keyboard alone: each change shows in its row, reaches what it
// drives at once (the sound device's gain, the interface's scale) and is in
// settings.ini before the game ends; the next start has it.
TEST_F(OptionsAndScoresTest, KeysChangeOptionsThatApplyAtOnceAndSurviveARestart) {
    {
        GameProcess game(Data());
        json state = OpenOptions(game);
        ASSERT_EQ(OptionRows(state).size(), 9u) << state.dump();
        EXPECT_EQ(state["options"]["listenerGain"], 1.0);
        Key(game, "Down");  // the first row: sound volume
        for (int i = 0; i < 3; ++i) {
            state = Key(game, "Left");
        }
        EXPECT_EQ(OptionRows(state)["sound.volume"]["shown"], "70 %");
        EXPECT_NEAR(state["options"]["listenerGain"].get<double>(), 0.7, 1e-6);
        EXPECT_NE(ReadFile(SettingsFile()).find("volume = 70"), std::string::npos)
            << ReadFile(SettingsFile());
        Key(game, "Down");  // the island's ambience, on its own volume
        for (int i = 0; i < 5; ++i) {
            state = Key(game, "Left");
        }
        EXPECT_EQ(OptionRows(state)["sound.ambience"]["shown"], "50 %");
        EXPECT_NEAR(state["options"]["ambienceGain"].get<double>(), 0.5, 1e-6);
        EXPECT_NEAR(state["options"]["listenerGain"].get<double>(), 0.7, 1e-6);
        Key(game, "Down");
        state = Key(game, "Right");  // reduced motion
        EXPECT_EQ(OptionRows(state)["motion.reduced"]["value"], "true");
        Key(game, "Down");
        Key(game, "Down");
        state = Key(game, "Right");  // interface size
        EXPECT_NEAR(state["options"]["interfaceScale"].get<double>(), 1.1, 1e-6);
        game.Send("key Escape");
        WaitForAction(game, "MainMenu");
        EXPECT_EQ(game.Finish(), 0) << game.Errors();
    }
    GameProcess again(Data());
    const json state = OpenOptions(again);
    const auto rows = OptionRows(state);
    EXPECT_EQ(rows.at("sound.volume")["value"], "70");
    EXPECT_EQ(rows.at("sound.ambience")["value"], "50");
    EXPECT_NEAR(state["options"]["ambienceGain"].get<double>(), 0.5, 1e-6);
    EXPECT_EQ(rows.at("motion.reduced")["value"], "true");
    EXPECT_EQ(rows.at("interface.scale")["value"], "110");
    EXPECT_NEAR(state["options"]["listenerGain"].get<double>(), 0.7, 1e-6);
    EXPECT_NEAR(state["options"]["interfaceScale"].get<double>(), 1.1, 1e-6);
    EXPECT_EQ(again.Finish(), 0) << again.Errors();
}

// settings.ini is written whole and in place the moment an option changes:
// a SIGKILL right after the change keeps it, and the file stays readable.
TEST_F(OptionsAndScoresTest, AnOptionChangedJustBeforeAKillIsKept) {
    {
        GameProcess game(Data());
        OpenOptions(game);
        game.Send("click-button Option_graphics.quality");  // auto -> low
        game.Send("frames 2");
        EXPECT_EQ(OptionRows(*game.Dump())["graphics.quality"]["value"], "low");
        game.Kill();
    }
    GameProcess again(Data());
    EXPECT_EQ(OptionRows(OpenOptions(again))["graphics.quality"]["value"], "low");
    EXPECT_EQ(again.Finish(), 0);
    EXPECT_EQ(again.Errors().find("Settings file"), std::string::npos) << again.Errors();
}

// The pointer: a click on a choice takes the next one; a press on a
// slider's track sets the value where it lands and a drag follows it.
TEST_F(OptionsAndScoresTest, ThePointerClicksChoicesAndDragsSliders) {
    GameProcess game(Data());
    json state = OpenOptions(game);
    game.Send("click-button Option_animation.speed");
    game.Send("frames 3");
    state = *game.Dump();
    EXPECT_EQ(OptionRows(state)["animation.speed"]["value"], "fast");

    // The track lies along the right part of the row, under the value.
    const json row = OptionRows(state)["sound.volume"];
    const double x = row["x"].get<double>();
    const double y = row["y"].get<double>() + 13.0;
    const auto at = [&](double dx) {
        return std::to_string(static_cast<int>(x + dx)) + " " + std::to_string(static_cast<int>(y));
    };
    game.Send("move " + at(60));
    game.Send("press " + at(60));  // near the track's left end
    game.Send("frames 2");
    state = *game.Dump();
    const int low = std::stoi(OptionRows(state)["sound.volume"]["value"].get<std::string>());
    EXPECT_LE(low, 10);
    game.Send("move " + at(400));  // past its right end
    game.Send("frames 2");
    game.Send("release " + at(400));
    game.Send("frames 2");
    state = *game.Dump();
    EXPECT_EQ(OptionRows(state)["sound.volume"]["value"], "100");
    EXPECT_NEAR(state["options"]["listenerGain"].get<double>(), 1.0, 1e-6);
    EXPECT_EQ(game.Finish(), 0) << game.Errors();
}

// Choosing another language builds the screens again in it at once; the
// main menu follows, and so does the next start.
TEST_F(OptionsAndScoresTest, AnotherLanguageAppliesAtOnceAndAtTheNextStart) {
    {
        GameProcess game(Data(), {"--lang", "en"});
        OpenOptions(game);
        game.Send("click-button Option_interface.language");  // system -> de
        json state = game.WaitFor(
            [](const json& s) { return Action(s) == "Options" && ShowsText(s, "Optionen"); });
        EXPECT_TRUE(ShowsText(state, "Sprache")) << state.dump();
        game.Send("key Escape");
        state = WaitForAction(game, "MainMenu");
        EXPECT_TRUE(ShowsText(state, "Optionen")) << "the main menu: " << state.dump();
        EXPECT_EQ(game.Finish(), 0) << game.Errors();
    }
    GameProcess again(Data());
    EXPECT_TRUE(ShowsText(WaitForAction(again, "MainMenu"), "Optionen"));
    EXPECT_EQ(again.Finish(), 0) << again.Errors();
}

TEST_F(OptionsAndScoresTest, ABadValueInTheFileWarnsOnceAndTheDefaultHolds) {
    std::ofstream(SettingsFile()) << "[animation]\nspeed = warp\n";
    GameProcess game(Data());
    const json state = OpenOptions(game);
    EXPECT_EQ(OptionRows(state)["animation.speed"]["value"], "normal");
    EXPECT_EQ(game.Finish(), 0);
    const std::string errors = game.Errors();
    std::size_t count = 0;
    for (std::size_t at = errors.find("animation.speed"); at != std::string::npos;
         at = errors.find("animation.speed", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 1u) << errors;
    EXPECT_EQ(ReadFile(SettingsFile()).find("speed = warp") != std::string::npos, true);
}

// The same seeded game at every animation speed: only the pace differs,
// never the board, the queue or the score.
TEST_F(OptionsAndScoresTest, TheBoardAfterTheSameTurnsIsTheSameAtEverySpeed) {
    std::vector<json> boards;
    for (const char* speed : {"normal", "fast", "fastest"}) {
        fs::remove_all(Data());
        std::ofstream(SettingsFile()) << "[animation]\nspeed = " << speed << "\n";
        GameProcess game(Data(), {"--seed", "11", "--quickstart"});
        const json last = Replay(game, "rows");
        EXPECT_EQ(game.Finish(), 0) << speed << ": " << game.Errors();
        ASSERT_TRUE(last.contains("grid")) << speed;
        boards.push_back({{"tiles", last["grid"]["tiles"]},
                          {"nextBlocks", last["grid"]["nextBlocks"]},
                          {"population", last["sharedGameData"]["populationScore"]}});
    }
    EXPECT_NE(boards[0]["tiles"], json(std::vector<int>(25, -1))) << "nothing was built";
    EXPECT_EQ(boards[1], boards[0]) << "fast";
    EXPECT_EQ(boards[2], boards[0]) << "fastest";
}

// The same turn takes less game time at each faster speed.
TEST_F(OptionsAndScoresTest, AFasterSpeedShortensATurn) {
    std::vector<double> durations;
    for (const char* speed : {"normal", "fast", "fastest"}) {
        fs::remove_all(Data());
        std::ofstream(SettingsFile()) << "[animation]\nspeed = " << speed << "\n";
        GameProcess game(Data(), {"--seed", "11", "--quickstart"});
        const auto ready = [](const json& s) {
            return Action(s) == "HighscoreGame" && s.contains("grid") &&
                   s["grid"]["isNextTileReady"].get<bool>() &&
                   s["grid"]["isMergeProcessComplete"].get<bool>();
        };
        json state = game.WaitFor([](const json& s) { return Action(s) == "Tutorial"; });
        game.Send("click-button HintNoButton");
        state = game.WaitFor(ready, 30.0, 0.05);
        const double start = state["time"].get<double>();
        game.Send("click-tile 0 0");
        game.Send("frames 2");
        state = game.WaitFor(ready, 30.0, 0.02);
        durations.push_back(state["time"].get<double>() - start);
        EXPECT_EQ(game.Finish(), 0) << game.Errors();
    }
    EXPECT_LT(durations[1], durations[0]) << "fast against normal";
    EXPECT_LT(durations[2], durations[1]) << "fastest against fast";
}

// A game that ends at game over takes its place among the best cities in
// the commit that ends it: the game-over screen says which, the totals
// count it, and after a restart the Scores screen lists it, marked.
TEST_F(OptionsAndScoresTest, AFinishedGameEntersTheBestCities) {
    int population = 0;
    {
        GameProcess game(Data(), {"--seed", "3", "--quickstart"});
        const json last = Replay(game, "to-game-over");
        ASSERT_EQ(Action(last), "GameOver") << last.dump();
        population = last["sharedGameData"]["populationScore"].get<int>();
        const json& saved = last["gameState"];
        ASSERT_EQ(saved["bestGames"].size(), 1u) << saved.dump();
        EXPECT_EQ(saved["bestGames"][0]["population"], population);
        EXPECT_GT(saved["bestGames"][0]["turns"].get<int>(), 20);
        EXPECT_EQ(saved["lastGamePlace"], 1);
        EXPECT_EQ(saved["gamesPlayed"], 1);
        EXPECT_TRUE(ShowsText(last, "Your best city!")) << last.dump();
        game.Kill();  // nothing after the game-over save is needed
    }
    GameProcess again(Data());
    WaitForAction(again, "MainMenu");
    again.Send("click-button ScoresButton");
    const json state = WaitForAction(again, "Scores");
    // As English groups it: 7,600.
    std::string grouped = std::to_string(population);
    for (int at = static_cast<int>(grouped.size()) - 3; at > 0; at -= 3) {
        grouped.insert(static_cast<std::size_t>(at), ",");
    }
    EXPECT_TRUE(ShowsText(state, grouped)) << state.dump();
    EXPECT_TRUE(ShowsText(state, "Games played: 1    Time played: 0 h ")) << state.dump();
    EXPECT_EQ(state["gameState"]["gamesPlayed"], 1);
    EXPECT_EQ(again.Finish(), 0) << again.Errors();
}

// A row that cannot be a game of this game is skipped with one ERROR line;
// the others are listed and the game plays on.
TEST_F(OptionsAndScoresTest, ADamagedBestGameIsSkippedWithOneError) {
    {
        GameProcess game(Data());
        WaitForAction(game, "MainMenu");
        EXPECT_EQ(game.Finish(), 0);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((Data() / "plazora.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO best_games VALUES(0, 900, 3, 40, 9, 2, 1700000000);"
                           "INSERT INTO best_games VALUES(1, 800, 99, 40, 9, 2, 1700000000);"
                           "INSERT INTO best_games VALUES(2, 'x', 3, 40, 9, 2, 1700000000);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    GameProcess game(Data());
    WaitForAction(game, "MainMenu");
    game.Send("click-button ScoresButton");
    const json state = WaitForAction(game, "Scores");
    EXPECT_EQ(state["gameState"]["bestGames"].size(), 1u) << state.dump();
    EXPECT_TRUE(ShowsText(state, "900"));
    EXPECT_EQ(game.Finish(), 0);
    // One line for the row the store cannot read, one for the impossible game.
    std::istringstream errors(game.Errors());
    std::vector<std::string> lines;
    for (std::string line; std::getline(errors, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 2u) << game.Errors();
    EXPECT_NE(lines[0].find("1 damaged row in \"best_games\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("1 of the best games"), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace pz::test
