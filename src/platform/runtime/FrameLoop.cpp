/*
 * Runs engine frames one after another until the quit check, a closed window or the script ends
 * the run. Frames of a script or a headless run advance the game by the fixed `frameTime_`, while
 * player frames advance it by measured wall time and wait for their turn with the pacer.
 * `lastFrame_` is the wall time the next player frame is measured from, so it is reset wherever
 * time passes that the game must not see.
 */
#include "platform/runtime/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/audio/AudioDevice.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/FrameHost.h"

namespace pz {

namespace {

class SteadyClock final : public FrameLoop::Clock {
  public:
    double Now() override {
        using Seconds = std::chrono::duration<double>;
        return std::chrono::duration_cast<Seconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void Sleep(double seconds) override {
        if (seconds > 0.0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        }
    }
};

SteadyClock& TheSteadyClock() {
    static SteadyClock clock;  // holds no state
    return clock;
}

}  // namespace

FrameLoop::FrameLoop(Engine& engine, FrameHost* host, Clock* clock)
    : engine_(engine), host_(host), clock_(clock != nullptr ? clock : &TheSteadyClock()) {}

FrameLoop::~FrameLoop() = default;

void FrameLoop::SetDriver(std::function<Step()> driver, double frameTime) {
    driver_ = std::move(driver);
    frameTime_ = frameTime;
}

// One iteration: wait for the frame's turn, events, the script, a hidden
// window's pause, then the frame itself (Engine::RunFrame, whose order is
// the frame's).
void FrameLoop::Run() {
    lastFrame_ = clock_->Now();
    while (!Quit()) {
        // Decided anew each round, since a script that finishes in a window clears `driver_` and
        // hands the following frames to the player.
        const bool playerFrames = host_ != nullptr && !driver_;
        if (playerFrames) {
            pacer_.SetRefreshRate(host_->RefreshRate());
            // A kept frame skips the buffer swap, so vsync holds nothing back and the pacer has to
            // wait the full period.
            const bool strict = host_->LastFrameKept() || !host_->VsyncEnabled();
            clock_->Sleep(pacer_.WaitBefore(clock_->Now(), strict));
        }
        const double polling = clock_->Now();
        if (host_ != nullptr && !host_->TakeEvents(0)) {
            break;
        }
        // Taken before the script runs and after the pacing sleep, so neither counts towards the
        // frame's cost.
        const double polled = clock_->Now() - polling;
        if (driver_) {
            const Step step = driver_();
            if (step == Step::Stop) {
                break;
            }
            if (step == Step::Finished) {
                if (host_ == nullptr || Quit()) {
                    break;
                }
                driver_ = nullptr;  // a finished script leaves the window to the player
                lastFrame_ = clock_->Now();
            }
        }
        if (host_ != nullptr && !HoldWhileHidden()) {
            break;
        }
        // The script and headless cases share the fixed step; only a window without a script uses
        // the wall clock.
        const double frameTime = driver_ || host_ == nullptr ? frameTime_ : PlayerFrameTime();
        const double running = clock_->Now();
        engine_.RunFrame(frameTime);
        if (host_ != nullptr) {
            host_->CountFrameSeconds(polled + (clock_->Now() - running));
        }
    }
    // A run that ends while the window is hidden leaves HoldWhileHidden with the sound still
    // paused.
    engine_.GetAudio().SetPaused(false);
}

bool FrameLoop::HoldWhileHidden() {
    if (host_->Visible()) {
        return true;
    }
    engine_.GetAudio().SetPaused(true);
    while (!host_->Visible()) {
        if (Quit() || !host_->TakeEvents(kHiddenWaitMs)) {
            return false;
        }
    }
    engine_.GetAudio().SetPaused(false);
    // The time the window was away is no time in the game.
    lastFrame_ = clock_->Now();
    pacer_.Restart();
    return true;
}

double FrameLoop::PlayerFrameTime() {
    const double now = clock_->Now();
    // A stall of 0.25 s gives a frame of 0.1 s; `lastFrame_` still moves to now, so the other 0.15
    // s are dropped, not caught up.
    const double frameTime = std::clamp(now - lastFrame_, 0.0, kLongestFrame);
    lastFrame_ = now;
    pacer_.FrameStarted(now);
    return frameTime;
}

}  // namespace pz
