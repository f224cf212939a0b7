#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/GameAction.h"
#include "support/SoakChecker.h"

namespace pz {
class Engine;
}

namespace pz::test {

class GameRun;
class BoardEventRecorder;

struct SoakOptions {
    std::filesystem::path storeFile;  // wiped at the start and after each failure
    std::uint64_t seed = 1;
    int games = 1;
    // The frame times a run draws from; empty for the usual rates (30, 60
    // and 120 per second). Some runs jitter up to 0.1 s whatever the table.
    std::vector<double> frameTimes;
    std::ostream* log = nullptr;  // each failure as it happens, when set
};

struct SoakResult {
    int games = 0;     // reached game over
    int failures = 0;  // games that broke a rule
    std::uint64_t frames = 0;
    int runs = 0;  // starts of the binary
    SoakChecker::Stats stats;
    std::vector<std::string> messages;  // the first failures, with seed and frame
};

// A seeded random player for the headless game in this process. It clicks
// anywhere (tiles, buttons, empty space), presses Escape, buys jokers,
// reads the tutorial, pauses and continues, and now and then quits or kills
// the binary, starting it again on the same store. SoakChecker judges every
// frame; a broken rule ends that game, wipes the store and starts afresh.
class SoakPlayer {
  public:
    explicit SoakPlayer(SoakOptions options);
    ~SoakPlayer();
    SoakPlayer(const SoakPlayer&) = delete;
    SoakPlayer& operator=(const SoakPlayer&) = delete;

    // Plays until `games` games have reached game over or failed.
    SoakResult Run();

    // Removes the store file with the companions the database keeps beside it.
    static void RemoveStore(const std::filesystem::path& storeFile);

  private:
    struct Target {
        std::string name;
        glm::vec2 point;
        double weight;
    };

    void StartRun();
    void EndRun();
    void Step();
    void RecordFailures(const std::vector<std::string>& problems);
    bool WantsToAct(Engine& engine);
    void Act(Engine& engine);
    void CollectButtons(Engine& engine, std::vector<Target>& out);
    void CollectTiles(Engine& engine, std::vector<Target>& out);
    void Click(Engine& engine, const glm::vec2& point);
    double Uniform(double low, double high);
    bool Chance(double probability);

    SoakOptions options_;
    std::mt19937_64 random_;
    std::unique_ptr<GameRun> run_;
    BoardEventRecorder* recorder_ = nullptr;
    SoakChecker checker_;
    double frameTime_ = 1.0 / 60.0;
    bool jitter_ = false;
    double activity_ = 0.1;
    glm::vec2 viewport_{1280.0f, 720.0f};
    std::optional<glm::vec2> release_;
    int restartIn_ = -1;
    std::optional<GameAction> lastAction_;
    double lingerUntil_ = 0.0;
    std::uint64_t runFrames_ = 0;
    SoakResult result_;
};

}  // namespace pz::test
