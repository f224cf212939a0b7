// What one headless frame of the whole game costs at its two busiest
// moments, measured against the 16.7 ms of a 60 Hz frame:
//   - a continued game loading: the surroundings rise block by block, each
//     moving block starting a camera shake every frame (over a hundred shakes
//     alive at once), while the saved board builds up beside them;
//   - the longest merge chain one placement can start: four merges in a row
//     (0 -> 1 -> 2 -> 3 -> 4, one arm of the cross around the placed tile
//     each) on a board whose other tiles are all built up.
// The full start scene is built as the game builds it (StartScene), on an
// in-memory store; each benchmark iteration is one frame, timed on its own.
// The moment is replayed in the same game whenever it ends; the replay's
// set-up is not timed. Counters: busiest_us is the frame of the moment that is
// slowest in the median of its replays (the figure to hold against the
// target), worst_us and p99_us the slowest and the 99th-percentile single
// frame (on a busy machine these catch the odd frame delayed by other
// processes), first_worst_us the slowest frame of the game's first
// moment (see FrameTimer), processes the most processes alive in one frame,
// frames_per_moment the frames one moment lasts.
//
//   bench_frame --benchmark_min_time=2

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "FullGame.h"
#include "board/Grid.h"

namespace {

using namespace pz;
using bench::FullGame;
using bench::kFrame;

// From the continue until every block has risen and settled (the last of
// the twelve starts after 1.15 s and takes at most 1 s) and the board is up.
constexpr double kRiseSeconds = 2.5;

// Times single frames of a moment that one game replays whenever it ends
// (back to the main menu, the saved board restored, the moment started
// again). The game's first moment is played once before any timing: it
// builds the templates the level needs (the island's merged meshes, the
// in-game screen and its sounds), a cost paid once per launch, whose worst
// frame is reported on its own as first_worst_us.
class FrameTimer {
  public:
    template <typename Start, typename Running>
    void Run(benchmark::State& state, Start start, Running running) {
        game_ = std::make_unique<FullGame>();
        const double firstWorst = PlayUntimed(start, running);
        for (auto _ : state) {
            if (!running(*game_)) {
                Restart(start, running);
            }
            const auto begin = std::chrono::steady_clock::now();
            game_->GetEngine().RunFrame(kFrame);
            const auto end = std::chrono::steady_clock::now();
            const double seconds = std::chrono::duration<double>(end - begin).count();
            state.SetIterationTime(seconds);
            frames_.push_back(seconds);
            if (byPosition_.size() <= position_) {
                byPosition_.resize(position_ + 1);
            }
            byPosition_[position_++].push_back(seconds);
            peakProcesses_ = std::max(peakProcesses_, game_->GetEngine().GetScheduler().Count());
        }
        std::sort(frames_.begin(), frames_.end());
        auto quantile = [&](double q) {
            return frames_.empty() ? 0.0
                                   : frames_[static_cast<std::size_t>(
                                         q * static_cast<double>(frames_.size() - 1))];
        };
        state.counters["busiest_us"] = Busiest() * 1e6;
        state.counters["worst_us"] = quantile(1.0) * 1e6;
        state.counters["p99_us"] = quantile(0.99) * 1e6;
        state.counters["first_worst_us"] = firstWorst * 1e6;
        state.counters["processes"] = static_cast<double>(peakProcesses_);
        state.counters["frames_per_moment"] = static_cast<double>(framesPerMoment_);
    }

  private:
    // Plays one whole moment; returns its worst frame.
    template <typename Start, typename Running>
    double PlayUntimed(Start start, Running running) {
        start(*game_);
        double worst = 0.0;
        framesPerMoment_ = 0;
        while (running(*game_)) {
            const auto begin = std::chrono::steady_clock::now();
            game_->GetEngine().RunFrame(kFrame);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
            worst = std::max(worst, took.count());
            ++framesPerMoment_;
        }
        return worst;
    }

    // The frame of the moment that is slowest in the median of its replays:
    // the busiest frame, free of the odd frame the machine itself delays.
    double Busiest() {
        double busiest = 0.0;
        for (std::vector<double>& times : byPosition_) {
            if (times.size() < 3) {
                continue;  // too few replays to tell
            }
            std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
            busiest = std::max(busiest, times[times.size() / 2]);
        }
        return busiest;
    }

    template <typename Start, typename Running>
    void Restart(Start start, Running running) {
        position_ = 0;
        game_->BackToMenu();
        start(*game_);
        if (!running(*game_)) {
            throw std::runtime_error("the benchmark's moment ended as it began");
        }
    }

    std::unique_ptr<FullGame> game_;
    std::vector<double> frames_;
    std::vector<std::vector<double>> byPosition_;  // by frame index within the moment
    std::size_t position_ = 0;
    std::size_t peakProcesses_ = 0;
    long framesPerMoment_ = 0;
};

void BM_FrameWhileSurroundingsRise(benchmark::State& state) {
    double end = 0.0;
    FrameTimer timer;
    timer.Run(
        state,
        [&end](FullGame& game) {
            game.Continue();
            game.GetEngine().RunFrame(kFrame);
            end = game.GetEngine().Time() + kRiseSeconds;
        },
        [&end](FullGame& game) { return game.GetEngine().Time() < end; });
}
BENCHMARK(BM_FrameWhileSurroundingsRise)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FrameDuringLongMergeChain(benchmark::State& state) {
    int merges = 0;
    FrameTimer timer;
    timer.Run(
        state,
        [](FullGame& game) {
            game.Continue();
            game.RunUntil([&game] { return game.BoardIdle(); });
            game.ClickTile(2, 2);
        },
        [&merges](FullGame& game) {
            Grid* grid = game.GetGrid();
            merges = std::max(merges, grid != nullptr ? grid->MergeIterations() - 1 : 0);
            return grid != nullptr && grid->IsTurnRunning();
        });
    state.counters["merges"] = merges;
}
BENCHMARK(BM_FrameDuringLongMergeChain)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
