#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "platform/audio/AudioDevice.h"
#include "platform/runtime/FrameHost.h"
#include "platform/runtime/FrameLoop.h"
#include "support/TestEngine.h"

namespace pz::test {
namespace {

// A wall clock that only moves when the loop sleeps, waits for events or
// draws: every test runs in no time.
class StepClock final : public FrameLoop::Clock {
  public:
    double now = 100.0;
    double slept = 0.0;
    double Now() override { return now; }
    void Sleep(double seconds) override {
        ASSERT_GE(seconds, 0.0);
        now += seconds;
        slept += seconds;
    }
};

// A window whose visibility follows the wall clock and whose frames take
// `drawSeconds` each (a swap that waits for the display takes a period).
class FakeHost final : public FrameHost {
  public:
    explicit FakeHost(StepClock& clock) : clock_(clock) {}

    std::function<bool(double)> visibleAt = [](double) { return true; };
    int refreshRate = 60;
    bool vsync = false;
    bool kept = false;
    double drawSeconds = 0.001;
    int waits = 0;  // waits for events, each of them a sleep
    int draws = 0;
    std::function<void()> onWait = [] {};

    bool TakeEvents(int waitMs) override {
        if (waitMs > 0) {
            ++waits;
            onWait();
            clock_.now += waitMs / 1000.0;
        }
        return true;
    }
    bool Visible() const override { return visibleAt(clock_.now); }
    bool LastFrameKept() const override { return kept; }
    int RefreshRate() const override { return refreshRate; }
    bool VsyncEnabled() const override { return vsync; }
    void Draw() {
        ++draws;
        clock_.now += drawSeconds;
    }

  private:
    StepClock& clock_;
};

class FrameLoopTest : public ::testing::Test {
  protected:
    TestEngine t;
    StepClock clock;
    FakeHost host{clock};
    FrameLoop loop{t.engine, &host, &clock};

    void SetUp() override {
        t.engine.SetRenderCallback([this] { host.Draw(); });
    }
    // Plays as the player would, on the wall clock, for `seconds`.
    void RunFor(double seconds) {
        const double end = clock.now + seconds;
        loop.SetQuitCheck([this, end] { return clock.now >= end; });
        loop.Run();
    }
};

TEST_F(FrameLoopTest, AHiddenWindowRunsNoFrameDrawsNothingAndHoldsTheSound) {
    bool shown = true;
    host.visibleAt = [&shown](double) { return shown; };
    bool pausedWhileHidden = false;
    t.engine.AddFrameService([&] { pausedWhileHidden |= t.engine.GetAudio().Paused(); });
    RunFor(1.0);
    const auto framesBefore = t.engine.FrameCount();
    const double gameTimeBefore = t.engine.Time();
    const int drawsBefore = host.draws;
    ASSERT_GT(framesBefore, 50u);

    // Ten seconds hidden: the loop only waits for events, with the sound held.
    shown = false;
    bool heldWhileWaiting = true;
    host.onWait = [&] { heldWhileWaiting &= t.engine.GetAudio().Paused(); };
    RunFor(10.0);
    EXPECT_TRUE(heldWhileWaiting);
    EXPECT_EQ(t.engine.FrameCount(), framesBefore);
    EXPECT_EQ(t.engine.Time(), gameTimeBefore);
    EXPECT_EQ(host.draws, drawsBefore);
    EXPECT_NEAR(host.waits, 10.0 / (FrameLoop::kHiddenWaitMs / 1000.0), 2.0);

    // Shown again: the game goes on where it was, not ten seconds later.
    shown = true;
    RunFor(0.5);
    EXPECT_FALSE(t.engine.GetAudio().Paused());
    EXPECT_FALSE(pausedWhileHidden) << "no frame ran with the sound held";
    EXPECT_NEAR(t.engine.Time() - gameTimeBefore, 0.5, 0.05);
}

// Frames per second of the wall clock, with how the display paces them.
struct PaceCase {
    const char* what;
    int refreshRate;
    bool vsync;
    bool kept;
    double drawSeconds;
    double lowestRate;
    double highestRate;
    bool sleeps;  // whether the loop sleeps rather than leave it to the swap
};

class FramePaceTest : public FrameLoopTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(FramePaceTest, FramesComeAtMostAtTheDisplaysRate) {
    const PaceCase& c = GetParam();
    host.refreshRate = c.refreshRate;
    host.vsync = c.vsync;
    host.kept = c.kept;
    host.drawSeconds = c.drawSeconds;
    const auto before = t.engine.FrameCount();
    RunFor(2.0);
    const double rate = static_cast<double>(t.engine.FrameCount() - before) / 2.0;
    EXPECT_GE(rate, c.lowestRate);
    EXPECT_LE(rate, c.highestRate);
    EXPECT_EQ(clock.slept > 0.5, c.sleeps) << "slept " << clock.slept << " s";
    // The game's clock follows the wall clock.
    EXPECT_NEAR(t.engine.Time(), 2.0, 2.0 / c.lowestRate + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FramePaceTest,
    ::testing::Values(
        // No vsync: the loop caps itself, whatever the picture does.
        PaceCase{"NoVsync60", 60, false, false, 0.001, 58, 61, true},
        PaceCase{"NoVsync144", 144, false, false, 0.001, 140, 145, true},
        PaceCase{"UnknownRate", 0, false, true, 0.001, 58, 61, true},
        // A kept picture with vsync: paced too, as the swap may not wait.
        PaceCase{"KeptWithVsync", 60, true, true, 0.001, 58, 61, true},
        // Vsync that waits: the swap paces the loop, no sleeping on top.
        PaceCase{"VsyncThatWaits", 60, true, false, 1.0 / 60, 58, 61, false},
        // Vsync accepted but not waiting: kept from running far above the rate.
        PaceCase{"VsyncThatDoesNotWait", 60, true, false, 0.001, 58, 68, true},
        // Frames slower than the display: none is delayed further.
        PaceCase{"SlowFrames", 60, false, false, 0.05, 19, 20.5, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(FrameLoopTest, AScriptRunsItsFramesAtOnceThenLeavesTheWindowToThePlayer) {
    int scriptFrames = 30;
    loop.SetDriver(
        [&] { return scriptFrames-- > 0 ? FrameLoop::Step::Frame : FrameLoop::Step::Finished; },
        0.25);
    const double start = clock.now;
    loop.SetQuitCheck([&] { return clock.now >= start + 1.0; });
    loop.Run();
    // 30 frames of a quarter second each, unpaced, then a second of play.
    EXPECT_NEAR(t.engine.Time(), 30 * 0.25 + 1.0, 0.05);
    EXPECT_NEAR(static_cast<double>(t.engine.FrameCount()), 30 + 60, 3);
}

TEST(FrameLoopHeadlessTest, RunsAsFastAsItCanAndEndsWithTheScript) {
    TestEngine t;
    int frames = 100;
    FrameLoop loop(t.engine, nullptr);
    loop.SetDriver(
        [&] { return frames-- > 0 ? FrameLoop::Step::Frame : FrameLoop::Step::Finished; }, 0.5);
    loop.Run();
    EXPECT_EQ(t.engine.FrameCount(), 100u);
    EXPECT_DOUBLE_EQ(t.engine.Time(), 50.0);
}

}  // namespace
}  // namespace pz::test
