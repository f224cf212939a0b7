#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pz::test {

// The real game binary, headless, driven line by line through its script on
// standard input: the test sends a command, and after each `dump` reads the
// state line the game printed. Standard error goes to a file for checks.
class GameProcess {
  public:
    // `headless` false opens the real window (on the DISPLAY of the test).
    GameProcess(const std::filesystem::path& dataDir,
                const std::vector<std::string>& extraArgs = {}, bool headless = true);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    void Send(const std::string& line);
    // Sends `dump` and returns the state it printed; nullopt if the game
    // ended or printed something that is not JSON.
    std::optional<nlohmann::json> Dump();
    // Reads the next state line of a `dump` sent earlier, without sending.
    std::optional<nlohmann::json> ReadDump();
    // Sends `dump` every `step` game seconds until `done` holds and returns
    // that state; a test failure and the last state when the game stops
    // answering or `gameSeconds` pass first.
    nlohmann::json WaitFor(const std::function<bool(const nlohmann::json&)>& done,
                           double gameSeconds = 30.0, double step = 0.1);
    // Closes the script and waits for the exit code.
    int Finish();
    // Waits for the game to end on its own, the script left open: its exit
    // code, or nullopt when it still runs after `timeout`.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    // Stops reading what the game prints, as a reader that went away would.
    void CloseOutput();
    // Kills the game at once, as a crash or a power cut would.
    void Kill();
    // Sends a signal, for test hooks preloaded into the game.
    void Signal(int signal) const;
    std::string Errors() const;

  private:
    pid_t pid_ = -1;
    FILE* toGame_ = nullptr;
    FILE* fromGame_ = nullptr;
    std::filesystem::path errFile_;
};

}  // namespace pz::test
