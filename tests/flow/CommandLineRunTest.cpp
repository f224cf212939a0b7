#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/GameProcess.h"

extern char** environ;

namespace pz::test {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// One whole run of the real binary: its arguments, changes to the
// environment (nullopt unsets), the script on standard input, and what came
// out of it.
struct GameRunResult {
    int status = -1;
    std::string out;
    std::string err;
};

GameRunResult RunGame(const fs::path& dir, const std::vector<std::string>& args,
                      const std::string& input,
                      const std::map<std::string, std::optional<std::string>>& env = {}) {
    const fs::path in = dir / "run.in";
    const fs::path out = dir / "run.out";
    const fs::path err = dir / "run.err";
    std::ofstream(in, std::ios::binary) << input;
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        variables[text.substr(0, equals)] =
            equals == std::string::npos ? "" : text.substr(equals + 1);
    }
    for (const auto& [name, value] : env) {
        if (value) {
            variables[name] = *value;
        } else {
            variables.erase(name);
        }
    }
    std::vector<std::string> envText;
    for (const auto& [name, value] : variables) {
        envText.push_back(name + "=" + value);
    }
    std::vector<std::string> argText = {PLAZORA_BINARY};
    argText.insert(argText.end(), args.begin(), args.end());

    const pid_t pid = fork();
    if (pid == 0) {
        const int inFd = open(in.c_str(), O_RDONLY);
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(inFd, STDIN_FILENO);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& arg : argText)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : envText)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    GameRunResult run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
}

class CommandLineRunTest : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("plazora-cli-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path Data() const { return dir / "data"; }
    // This run's log file, or an earlier run's (1 the one before).
    fs::path Log(int run = 0) const {
        return dir / "state" / "plazora" /
               (run == 0 ? std::string("plazora.log") : "plazora." + std::to_string(run) + ".log");
    }

    // Every byte of the save file and its write-ahead log.
    std::string SaveBytes() const {
        return ReadAll(Data() / "plazora.db") + "|" + ReadAll(Data() / "plazora.db-wal");
    }
};

// Two copies on one save folder would each write their own record over the
// other's: the second one refuses to start and touches nothing.
TEST_F(CommandLineRunTest, ASecondCopyOnTheSameSaveFolderExitsAndWritesNothing) {
    GameProcess first(Data(), {"--seed", "3", "--quickstart"});
    ASSERT_TRUE(first.Dump()) << first.Errors();
    const std::string before = SaveBytes();

    const GameRunResult second = RunGame(dir,
                                         {"--headless", "--data-dir", Data().string(), "--script",
                                          "-", "--seed", "4", "--quickstart"},
                                         "wait 2\ndump\nquit\n");

    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, "") << "it played: no dump may come out";
    const std::vector<std::string> errors = Lines(second.err);
    ASSERT_EQ(errors.size(), 1u) << second.err;
    EXPECT_NE(errors[0].find(Data().string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("already running"), std::string::npos) << errors[0];
    EXPECT_EQ(SaveBytes(), before);

    EXPECT_TRUE(first.Dump()) << "the first copy plays on";
    EXPECT_EQ(first.Finish(), 0) << first.Errors();
}

// The lock dies with its process: a kill leaves nothing to clean up.
TEST_F(CommandLineRunTest, AKilledCopyLeavesTheSaveFolderUsableAtOnce) {
    {
        GameProcess first(Data(), {"--seed", "3", "--quickstart"});
        ASSERT_TRUE(first.Dump()) << first.Errors();
        first.Kill();
    }
    GameProcess next(Data(), {"--seed", "3"});
    EXPECT_TRUE(next.Dump()) << next.Errors();
    EXPECT_EQ(next.Finish(), 0) << next.Errors();
}

// A script that cannot be read fails like a missing one instead of ending
// at once as if it had run.
TEST_F(CommandLineRunTest, AScriptThatCannotBeReadExitsTwo) {
    fs::create_directories(dir / "scripts");
    struct Case {
        const char* name;
        std::string script;
        const char* message;
    };
    const Case cases[] = {
        {"missing", (dir / "missing.txt").string(), "No such file"},
        {"a directory", (dir / "scripts").string(), "directory"},
        // Opens, then fails to read (EIO from the first page).
        {"a read error", "/proc/self/mem", "cannot read line 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GameRunResult run =
            RunGame(dir, {"--headless", "--data-dir", Data().string(), "--script", c.script}, "");
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("plazora: script: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// Standard output carries the dump lines and nothing else, whatever the
// game has to say on the way.
TEST_F(CommandLineRunTest, StandardOutputHoldsOnlyTheDumpLines) {
    const GameRunResult run =
        RunGame(dir, {"--headless", "--data-dir", Data().string(), "--script", "-"},
                "dump\nwait 1\ndump\nkey Escape\nfoo\x1b[2J\n",
                {{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}});
    EXPECT_EQ(run.status, 2) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    for (const std::string& line : lines) {
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    }
    EXPECT_NE(run.err.find("no catalogue for the system's language"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("unknown command \"foo\\x1b[2J\""), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "no raw escape byte on the terminal";
}

// Each run writes its own log; the four before it are kept, the newest
// first, each with the errors of its own run.
TEST_F(CommandLineRunTest, TheLogKeepsTheLastRunsWithTheirErrors) {
    for (int run = 1; run <= 7; ++run) {
        const GameRunResult result =
            RunGame(dir, {"--headless", "--data-dir", Data().string(), "--script", "-"},
                    "bogus" + std::to_string(run) + "\n");
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_EQ(result.out, "");
    }
    for (int back = 0; back < 5; ++back) {
        SCOPED_TRACE(back);
        const std::string log = ReadAll(Log(back));
        EXPECT_EQ(log.find("INFO plazora "), 20u) << log;
        EXPECT_NE(log.find(" ERROR plazora: script line 1: unknown command \"bogus" +
                           std::to_string(7 - back) + "\""),
                  std::string::npos)
            << log;
        EXPECT_EQ(Lines(log).size(), 2u) << log;
    }
    EXPECT_FALSE(fs::exists(Log(5)));
}

// Debug lines only with --verbose, in the log and on standard error; the
// standard output keeps only the dump either way. The highscore credential
// is never written, not even by a verbose run.
TEST_F(CommandLineRunTest, VerboseAddsDebugLinesAndNoRunWritesTheCredential) {
    const std::string secret = "k3y-Of-The-City";
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose);
        std::vector<std::string> args = {"--headless", "--data-dir",   Data().string(), "--script",
                                         "-",          "--quickstart", "--seed",        "5"};
        if (verbose) {
            args.emplace_back("--verbose");
        }
        const GameRunResult run = RunGame(dir, args, "wait 1\nclick 640 400\nwait 2\ndump\nquit\n",
                                          {{"PLAZORA_HIGHSCORE_CREDENTIAL", "mayor:" + secret},
                                           {"PLAZORA_HIGHSCORE_URL", "http://127.0.0.1:9/scores"}});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> out = Lines(run.out);
        ASSERT_EQ(out.size(), 1u) << run.out;
        EXPECT_TRUE(nlohmann::json::accept(out[0])) << out[0];
        const std::string log = ReadAll(Log());
        EXPECT_EQ(log.find(" DEBUG ") != std::string::npos, verbose) << log;
        EXPECT_EQ(log.find(", verbose") != std::string::npos, verbose) << log;
        EXPECT_EQ(run.err.find("Registering ") != std::string::npos, verbose) << run.err;
        for (const std::string* text : {&log, &run.out, &run.err}) {
            EXPECT_EQ(text->find("k3y-Of"), std::string::npos) << *text;
        }
    }
}

// A start-up error that ends the run reaches the log as well as standard
// error, so a player who started the game from a launcher can find it.
TEST_F(CommandLineRunTest, AFatalStartUpErrorReachesTheLog) {
    const GameRunResult run =
        RunGame(dir, {"--headless", "--data-dir", Data().string(), "--script", "-"}, "quit\n",
                {{"PLAZORA_ASSETS", (dir / "no-assets").string()}});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("plazora: cannot find the game's assets"), std::string::npos) << run.err;
    const std::string log = ReadAll(Log());
    EXPECT_NE(log.find(" ERROR plazora: cannot find the game's assets; looked in:\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" ERROR   " + (dir / "no-assets").string() + "\n"), std::string::npos)
        << log;
}

}  // namespace
}  // namespace pz::test
