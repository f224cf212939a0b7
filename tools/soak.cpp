// Plays many seeded random games of the headless game in this process and
// checks the game's rules after every frame (tests/support/SoakPlayer.h).
// Not installed; scripts/soak builds and runs it.
//   plazora-soak GAMES [--seed S] [--jobs J] [--dir DIR]
// Each job is a process of its own with its own store file and seed
// (SEED + job); the last line printed is "games G frames F failures X", and
// the exit status is non-zero when a game failed. A failure names its seed
// and game: `plazora-soak GAME --seed SEED` plays up to it again.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "support/SoakPlayer.h"

namespace {

namespace fs = std::filesystem;
using pz::test::SoakOptions;
using pz::test::SoakPlayer;
using pz::test::SoakResult;

struct Arguments {
    int games = 0;
    std::uint64_t seed = 1;
    int jobs = 1;
    fs::path dir;
};

constexpr const char* kUsage = "usage: plazora-soak GAMES [--seed S] [--jobs J] [--dir DIR]\n";

std::optional<long long> Number(const char* text) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value < 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<Arguments> Parse(int argc, char** argv) {
    Arguments args;
    args.dir = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::optional<long long> games;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seed" && hasValue) {
            const auto value = Number(argv[++i]);
            if (!value) {
                return std::nullopt;
            }
            args.seed = static_cast<std::uint64_t>(*value);
        } else if (arg == "--jobs" && hasValue) {
            const auto value = Number(argv[++i]);
            if (!value || *value < 1 || *value > 256) {
                return std::nullopt;
            }
            args.jobs = static_cast<int>(*value);
        } else if (arg == "--dir" && hasValue) {
            args.dir = argv[++i];
        } else if (!games) {
            games = Number(argv[i]);
            if (!games || *games > 100'000'000) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!games) {
        return std::nullopt;
    }
    args.games = static_cast<int>(*games);
    return args;
}

// Every count of a result, in the order a job reports them; `largest` marks
// the ones whose total is the largest of the jobs', the rest add up.
template <class Result, class Visit>
void ForEachCount(Result& r, Visit visit) {
    visit(r.games, false);
    visit(r.frames, false);
    visit(r.failures, false);
    visit(r.runs, false);
    visit(r.stats.continues, false);
    visit(r.stats.abandoned, false);
    visit(r.stats.turns, false);
    visit(r.stats.interruptedTurns, false);
    visit(r.stats.longestGameFrames, true);
    visit(r.stats.gameFrames, false);
    visit(r.stats.mostTurns, true);
    visit(r.stats.saves, false);
    visit(r.stats.restores, false);
    visit(r.stats.settledMenus, false);
    visit(r.stats.jokers, false);
    visit(r.stats.tutorials, false);
}

// One line a parent can add up: the counts of a result.
std::string Totals(const SoakResult& r) {
    std::ostringstream line;
    ForEachCount(r, [&line](const auto& count, bool) { line << count << ' '; });
    return line.str();
}

void AddTotals(const std::string& line, SoakResult& sum) {
    std::istringstream in(line);
    ForEachCount(sum, [&in](auto& total, bool largest) {
        std::remove_reference_t<decltype(total)> count{};
        in >> count;
        total = largest ? std::max(total, count) : total + count;
    });
}

SoakResult Play(const Arguments& args, int job, int games) {
    SoakOptions options;
    options.storeFile =
        args.dir / ("plazora-soak-" + std::to_string(getpid()) + "-" + std::to_string(job) + ".db");
    options.seed = args.seed + static_cast<std::uint64_t>(job);
    options.games = games;
    options.log = &std::cerr;
    SoakResult result = SoakPlayer(options).Run();
    SoakPlayer::RemoveStore(options.storeFile);
    return result;
}

// The games split over `jobs` child processes, each reporting its totals
// through a pipe.
std::optional<SoakResult> PlayInJobs(const Arguments& args) {
    struct Child {
        pid_t pid;
        FILE* out;
    };
    std::vector<Child> children;
    for (int job = 0; job < args.jobs; ++job) {
        const int games = args.games / args.jobs + (job < args.games % args.jobs ? 1 : 0);
        int fds[2];
        if (pipe(fds) != 0) {
            return std::nullopt;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            return std::nullopt;
        }
        if (pid == 0) {
            close(fds[0]);
            const std::string line = Totals(Play(args, job, games)) + "\n";
            const ssize_t written = write(fds[1], line.data(), line.size());
            _exit(written == static_cast<ssize_t>(line.size()) ? 0 : 1);
        }
        close(fds[1]);
        children.push_back({pid, fdopen(fds[0], "r")});
    }
    SoakResult sum;
    for (const Child& child : children) {
        char buffer[512] = {};
        const bool read =
            child.out != nullptr && std::fgets(buffer, sizeof buffer, child.out) != nullptr;
        if (child.out != nullptr) {
            std::fclose(child.out);
        }
        int status = 0;
        waitpid(child.pid, &status, 0);
        if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::cerr << "plazora-soak: job " << child.pid << " died without a result\n";
            ++sum.failures;
            continue;
        }
        AddTotals(buffer, sum);
    }
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Arguments> args = Parse(argc, argv);
    if (!args) {
        std::cerr << kUsage;
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::optional<SoakResult> result;
    if (args->jobs == 1) {
        result = Play(*args, 0, args->games);
    } else {
        result = PlayInJobs(*args);
    }
    if (!result) {
        std::cerr << "plazora-soak: cannot start the jobs\n";
        return 2;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const SoakResult& r = *result;
    std::cout << "runs " << r.runs << " continues " << r.stats.continues << " abandoned "
              << r.stats.abandoned << " turns " << r.stats.turns << " (ended by a restart "
              << r.stats.interruptedTurns << ") most turns " << r.stats.mostTurns
              << " longest game " << r.stats.longestGameFrames << " frames, average "
              << (r.games > 0 ? r.stats.gameFrames / static_cast<std::uint64_t>(r.games) : 0)
              << ", wall " << seconds << " s\n";
    std::cout << "checked: saves " << r.stats.saves << " restores " << r.stats.restores
              << " settled menus " << r.stats.settledMenus << " jokers " << r.stats.jokers
              << " tutorials " << r.stats.tutorials << '\n';
    std::cout << "games " << r.games << " frames " << r.frames << " failures " << r.failures
              << std::endl;
    return r.failures > 0 ? 1 : 0;
}
