/*
 * Runs the game as a child process with pipes on its standard input and output. Send writes a
 * command, Dump and ReadDump turn one printed line into JSON, and WaitFor alternates dumps with
 * game time until a condition holds. Finish, WaitForExit and Kill each reap the child and set pid_
 * to -1, which tells the destructor that nothing is left to kill.
 */
#include "support/GameProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

namespace pz::test {

GameProcess::GameProcess(const std::filesystem::path& dataDir,
                         const std::vector<std::string>& extraArgs, bool headless)
    : errFile_(dataDir.string() + ".stderr") {
    std::filesystem::create_directories(dataDir);
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> args = {PLAZORA_BINARY, headless ? "--headless" : "--windowed",
                                     "--script",     "-",
                                     "--data-dir",   dataDir.string()};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        // The game starts as from a shell, whatever the test ignores.
        std::signal(SIGPIPE, SIG_DFL);
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        // The file lies beside the data directory and is opened for appending, so Errors also
        // returns what earlier runs on the same directory wrote.
        const int err = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(err, STDERR_FILENO);
        // The child must drop its own copy of the write end, or it would never see the end of its
        // script when Finish closes toGame_.
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached when execv fails. Finish then reports 127, as a shell does for a command it
        // cannot run.
        _exit(127);
    }
    // With the parent's copy of out[1] closed, the game's exit ends the stream and ReadDump stops
    // at EOF.
    close(in[0]);
    close(out[1]);
    toGame_ = fdopen(in[1], "w");
    fromGame_ = fdopen(out[0], "r");
}

GameProcess::~GameProcess() {
    if (pid_ > 0) {
        Kill();
    }
    if (toGame_)
        fclose(toGame_);
    if (fromGame_)
        fclose(fromGame_);
}

void GameProcess::Send(const std::string& line) {
    if (toGame_ == nullptr)
        return;
    fputs((line + "\n").c_str(), toGame_);
    fflush(toGame_);
}

std::optional<nlohmann::json> GameProcess::Dump() {
    Send("dump");
    return ReadDump();
}

std::optional<nlohmann::json> GameProcess::ReadDump() {
    std::string line;
    int c;
    while (fromGame_ != nullptr && (c = fgetc(fromGame_)) != EOF && c != '\n') {
        line.push_back(static_cast<char>(c));
    }
    // An ended stream and a blank line both give nullopt.
    if (line.empty())
        return std::nullopt;
    try {
        return nlohmann::json::parse(line);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

nlohmann::json GameProcess::WaitFor(const std::function<bool(const nlohmann::json&)>& done,
                                    double gameSeconds, double step) {
    nlohmann::json state;
    // Counts the game time asked for, not real time. The state is checked before the first wait,
    // so a condition that already holds costs no step.
    for (double waited = 0.0; waited <= gameSeconds; waited += step) {
        auto dump = Dump();
        if (!dump) {
            ADD_FAILURE() << "the game stopped answering; stderr:\n" << Errors();
            return nlohmann::json::object();
        }
        state = *dump;
        if (done(state)) {
            return state;
        }
        Send("wait " + std::to_string(step));
    }
    ADD_FAILURE() << "timed out; last state: " << state.dump();
    return state;
}

int GameProcess::Finish() {
    // The closed pipe is the end of the script, and it must come before waitpid, which has no
    // deadline.
    if (toGame_ != nullptr) {
        fclose(toGame_);
        toGame_ = nullptr;
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A signal is reported as 128 plus its number, so SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<int> GameProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) {
        return std::nullopt;
    }
    // A descriptor that becomes readable when the process ends: a real wait
    // with a deadline, no polling.
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pidFd < 0) {
        throw std::runtime_error("pidfd_open failed");
    }
    pollfd ended{pidFd, POLLIN, 0};
    const int ready = poll(&ended, 1, static_cast<int>(timeout.count()));
    close(pidFd);
    if (ready <= 0) {
        return std::nullopt;
    }
    int status = 0;
    // The pidfd only announces the end. The child still has to be reaped for its status.
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void GameProcess::CloseOutput() {
    if (fromGame_ != nullptr) {
        fclose(fromGame_);
        fromGame_ = nullptr;
    }
}

void GameProcess::Kill() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

void GameProcess::Signal(int signal) const {
    if (pid_ > 0) {
        kill(pid_, signal);
    }
}

std::string GameProcess::Errors() const {
    std::ifstream in(errFile_);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace pz::test
