/*
 * Drives coroutine processes through a test engine frame by frame and checks when their steps run,
 * when their coroutine frames are destroyed, and what a stop or the end of an owner does to them.
 * The component's coroutines append entries such as "a1@2" (name, step, frame number) to a log, so
 * one comparison pins both the order and the timing of the steps. A counter held up by a local
 * inside most of these coroutines shows how many of their frames still exist. Each test starts
 * processes, advances the engine by whole frames, then compares the log, the counter or the
 * scheduler's own count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "support/TestEngine.h"

namespace pz {
namespace {

// Counts live coroutine frames: a Tracker local lives exactly as long as its frame.
struct Tracker {
    explicit Tracker(int& alive) : alive_(alive) { ++alive_; }
    ~Tracker() { --alive_; }
    // A reference, so the counted int has to outlive the coroutine frame that holds this local.
    int& alive_;
};

class Runner : public Component {
    PZ_COMPONENT(Runner)

  public:
    std::vector<std::string> log;
    int alive = 0;
    int* counter = &alive;  // point elsewhere when the runner may die first

    // The name is taken by value and so lives in the coroutine frame; a reference to a caller's
    // temporary would dangle after the first suspension. The loop suspends once more after its
    // last entry, so "a" with count 2, started in frame 1, logs a0@1, a1@2 and aend@3.
    Process Steps(std::string name, int count) {
        Tracker t(*counter);
        for (int i = 0; i < count; ++i) {
            log.push_back(name + std::to_string(i) + "@" + std::to_string(Context().FrameCount()));
            co_await NextFrame{};
        }
        log.push_back(name + "end@" + std::to_string(Context().FrameCount()));
    }

    Process Sleep(double seconds) {
        Tracker t(*counter);
        co_await WaitSeconds{seconds};
        log.push_back("woke@" + std::to_string(Context().FrameCount()));
    }

    Process Parent() {
        Tracker t(*counter);
        log.push_back("parent-start@" + std::to_string(Context().FrameCount()));
        // The child has a frame and a Tracker of its own, so this pair counts as two while the
        // child runs.
        co_await Steps("child", 2);
        log.push_back("parent-after@" + std::to_string(Context().FrameCount()));
    }

    // Finishes without suspending, which lets AwaitsInstant show whether awaiting it costs a
    // frame.
    Process Instant() {
        log.push_back("instant");
        co_return;
    }

    Process AwaitsInstant() {
        co_await Instant();
        log.push_back("after-instant@" + std::to_string(Context().FrameCount()));
    }

    Process Forever() {
        Tracker t(*counter);
        for (;;) {
            co_await NextFrame{};
            log.push_back("tick");
        }
    }

    Process WaitOn(ProcessRef other) {
        Tracker t(*counter);
        co_await other;
        log.push_back("other-finished@" + std::to_string(Context().FrameCount()));
    }

    // Notes, as the frame goes, whether its owner still exists.
    Process Watched(bool& ownerAliveAtEnd) {
        // The loop below never ends by itself, so this local is destroyed only when the suspended
        // frame is. It holds a Ref, not a raw pointer, because it has to ask at that moment
        // whether the owner is still there.
        struct OwnerProbe {
            Ref<Component> owner;
            bool* aliveAtEnd;
            ~OwnerProbe() { *aliveAtEnd = static_cast<bool>(owner); }
        } probe{Ref<Component>(this), &ownerAliveAtEnd};
        for (;;) {
            co_await NextFrame{};
        }
    }

    Process Throws() {
        // Suspends once before throwing, so the exception arises when the scheduler resumes the
        // process and not inside StartProcess.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
};

class SchedulerTest : public ::testing::Test {
  protected:
    // Has to be declared first: the two references below are initialised from it, in declaration
    // order.
    test::TestEngine t;
    SceneObject& object = t.GetScene().CreateObject("runner");
    Runner& runner = object.AddComponent<Runner>();
};

TEST_F(SchedulerTest, StartRunsFirstStepInsideTheCallerThenOneStepPerFrame) {
    t.Frames(1);  // frame 1
    runner.StartProcess(runner.Steps("a", 2));
    ASSERT_EQ(runner.log, (std::vector<std::string>{"a0@1"}));
    t.Frames(2);
    EXPECT_EQ(runner.log, (std::vector<std::string>{"a0@1", "a1@2", "aend@3"}));
    EXPECT_EQ(runner.alive, 0);
    EXPECT_EQ(t.engine.GetScheduler().Count(), 0u);
}

TEST_F(SchedulerTest, SecondsWaitCountsGameTimeAndAlwaysCostsAFrame) {
    struct Case {
        double seconds;
        int expectedFrame;  // started in frame 1 at 1/60 s per frame
    };
    // At 60 frames a second 0.2 s is 12 frames, so a start in frame 1 wakes in frame 13; likewise
    // 1 + 60 = 61 and 1 + 102 = 103. Zero seconds still wakes one frame later, in frame 2.
    for (const Case& c : {Case{0.0, 2}, Case{0.2, 13}, Case{1.0, 61}, Case{1.7, 103}}) {
        test::TestEngine fresh;
        Runner& r = fresh.GetScene().CreateObject("r").AddComponent<Runner>();
        fresh.Frames(1);
        // Going through float turns 0.2 into about 0.200000003, slightly more than twelve frames
        // of 1/60 s; the wake is still expected in frame 13.
        r.StartProcess(r.Sleep(static_cast<float>(c.seconds)));
        fresh.Frames(120);
        ASSERT_EQ(r.log.size(), 1u) << c.seconds;
        EXPECT_EQ(r.log[0], "woke@" + std::to_string(c.expectedFrame)) << c.seconds;
    }
}

TEST_F(SchedulerTest, WaiterResumesInTheFrameItsChildFinishes) {
    t.Frames(1);
    runner.StartProcess(runner.Parent());
    t.Frames(3);
    // child0 bears the same frame as parent-start because an awaited process takes its first step
    // at once, and childend and parent-after share frame 3.
    EXPECT_EQ(runner.log, (std::vector<std::string>{"parent-start@1", "child0@1", "child1@2",
                                                    "childend@3", "parent-after@3"}));
    EXPECT_EQ(runner.alive, 0);
}

TEST_F(SchedulerTest, AwaitingAFinishedProcessCostsNoFrame) {
    t.Frames(1);
    ProcessRef ref = runner.StartProcess(runner.AwaitsInstant());
    EXPECT_EQ(runner.log, (std::vector<std::string>{"instant", "after-instant@1"}));
    EXPECT_FALSE(ref.IsRunning());
}

TEST_F(SchedulerTest, ProcessEndsWithoutFurtherStepsWhenItsOwnerIsDestroyed) {
    int alive = 0;
    runner.counter = &alive;
    runner.StartProcess(runner.Forever());
    runner.StartProcess(runner.Parent());
    // One frame takes the child to its second step, where it is suspended again, so it still
    // counts below.
    t.Frames(1);
    EXPECT_EQ(alive, 3);  // Forever, Parent and its child
    t.GetScene().Destroy(object);
    t.Frames(1);  // the owner goes at the end of this frame, after its last step
    EXPECT_EQ(t.engine.GetScheduler().Count(), 0u);
    EXPECT_EQ(alive, 0);
}

// A member coroutine's locals may use their owner as they go: the frame must
// go while the owner still exists, also for an owner deep in the subtree.
TEST_F(SchedulerTest, OwnerOutlivesTheFramesOfItsProcesses) {
    // The runner under test sits below the object that gets destroyed, so its end comes through
    // the parent.
    SceneObject& child = t.GetScene().CreateObject("child", &object);
    Runner& childRunner = child.AddComponent<Runner>();
    bool ownerAliveAtEnd = false;
    childRunner.StartProcess(childRunner.Watched(ownerAliveAtEnd));
    t.Frames(2);
    t.GetScene().Destroy(object);
    t.Frames(1);
    EXPECT_EQ(t.engine.GetScheduler().Count(), 0u);
    EXPECT_TRUE(ownerAliveAtEnd);
}

TEST_F(SchedulerTest, WaitingOnAProcessOfAnotherOwnerWhichIsStopped) {
    SceneObject& other = t.GetScene().CreateObject("other");
    Runner& otherRunner = other.AddComponent<Runner>();
    ProcessRef forever = otherRunner.StartProcess(otherRunner.Forever());
    runner.StartProcess(runner.WaitOn(forever));
    t.Frames(2);
    EXPECT_TRUE(runner.log.empty());
    t.GetScene().Destroy(other);
    t.Frames(2);
    ASSERT_EQ(runner.log.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It leaves open in which of the two frames the waiter resumed.
    EXPECT_EQ(runner.log[0].rfind("other-finished@", 0), 0u);
    EXPECT_EQ(runner.alive, 0);
}

// The process is not handed to StartProcess, so the end of the inner scope is what has to destroy
// its coroutine frame.
TEST_F(SchedulerTest, DroppedProcessIsDestroyedWithItsFrame) {
    { Process p = runner.Forever(); }
    EXPECT_EQ(runner.alive, 0);
    EXPECT_EQ(t.engine.GetScheduler().Count(), 0u);
}

TEST_F(SchedulerTest, StoppingAProcessDestroysItsFrame) {
    ProcessRef ref = runner.StartProcess(runner.Forever());
    t.Frames(2);
    ref.Stop();
    EXPECT_FALSE(ref.IsRunning());
    EXPECT_EQ(runner.alive, 0);
}

TEST_F(SchedulerTest, FailureOfAResumedProcessIsReportedAndEndsOnlyIt) {
    runner.StartProcess(runner.Throws());
    runner.StartProcess(runner.Steps("s", 3));
    t.Frames(4);
    // "send" is the name "s" followed by "end". Started in frame 0, the steps log s0@0, s1@1 and
    // s2@2 before it, so this process went on after the other one threw.
    EXPECT_EQ(runner.log.back(), "send@3");
    bool reported = false;
    for (const auto& line : t.console.Captured()) {
        reported |=
            line.channel == ConsoleChannel::Error && line.text.find("boom") != std::string::npos;
    }
    EXPECT_TRUE(reported);
}

TEST_F(SchedulerTest, ThousandProcessesLeaveNothingBehind) {
    for (int i = 0; i < 1000; ++i) {
        runner.StartProcess(runner.Steps("p", 3));
    }
    EXPECT_EQ(runner.alive, 1000);
    // Three steps from frame 0 end in frame 3, which leaves one frame to spare.
    t.Frames(4);
    EXPECT_EQ(runner.alive, 0);
    EXPECT_EQ(t.engine.GetScheduler().Count(), 0u);
}

}  // namespace
}  // namespace pz
