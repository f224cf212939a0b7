#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/QualityGovernor.h"

namespace pz::test {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kSlow = 0.030;    // well above the target
constexpr double kRoomy = 0.005;   // well below half the target
constexpr double kSteady = 0.012;  // fits, but leaves no room to step up

// Feeds frames of `seconds` each, one frame's time apart, and returns every
// level change in order.
struct Feed {
    explicit Feed(QualityGovernor& g) : governor(g) {}

    QualityGovernor& governor;
    double now = 0.0;
    std::vector<QualityLevel> changes;

    void Frames(int count, double seconds, bool inMotion = true) {
        for (int i = 0; i < count; ++i) {
            now += std::max(seconds, kFrame);
            if (const std::optional<QualityLevel> level =
                    governor.Observe(now, seconds, inMotion)) {
                changes.push_back(*level);
            }
        }
    }
    // The wall clock runs on (the player looks at a board at rest, no frames).
    void Idle(double seconds) { now += seconds; }
};

TEST(QualityGovernorTest, AFewSlowFramesStepDownOnce) {
    QualityGovernor governor(QualityLevel::High, QualityLevel::Low, QualityLevel::High);
    Feed feed{governor};
    feed.Frames(4, kSlow);
    EXPECT_TRUE(feed.changes.empty()) << "four slow frames are not yet a few";
    feed.Frames(1, kSlow);
    EXPECT_EQ(feed.changes, std::vector<QualityLevel>{QualityLevel::Medium});
    // Still slow, but within the hold time: no second change.
    feed.Frames(60, kSlow);
    EXPECT_EQ(governor.Level(), QualityLevel::Medium);
}

TEST(QualityGovernorTest, StaysSlowGoesToTheBottomAndNoFurther) {
    QualityGovernor governor(QualityLevel::High, QualityLevel::Low, QualityLevel::High);
    Feed feed{governor};
    feed.Frames(2000, kSlow);
    EXPECT_EQ(feed.changes, (std::vector<QualityLevel>{QualityLevel::Medium, QualityLevel::Low}));
    EXPECT_EQ(governor.Level(), QualityLevel::Low);
}

TEST(QualityGovernorTest, SingleHitchesAmongFastFramesChangeNothing) {
    QualityGovernor governor(QualityLevel::High, QualityLevel::Low, QualityLevel::High);
    Feed feed{governor};
    for (int i = 0; i < 200; ++i) {
        feed.Frames(1, kSlow);
        feed.Frames(2, kSteady);
    }
    EXPECT_TRUE(feed.changes.empty());
}

TEST(QualityGovernorTest, FramesAtRestCountForNothing) {
    QualityGovernor governor(QualityLevel::Low, QualityLevel::Low, QualityLevel::High);
    Feed feed{governor};
    // Slow frames at rest (a resize, a first frame) and fast ones alike.
    feed.Frames(100, kSlow, false);
    feed.Frames(5000, kRoomy, false);
    EXPECT_TRUE(feed.changes.empty());
    EXPECT_EQ(governor.Level(), QualityLevel::Low);
}

TEST(QualityGovernorTest, ALongRoomyStretchStepsUpOneLevelAtATime) {
    QualityGovernor governor(QualityLevel::Low, QualityLevel::Low, QualityLevel::High);
    Feed feed{governor};
    feed.Frames(599, kRoomy);
    EXPECT_TRUE(feed.changes.empty());
    feed.Frames(1, kRoomy);
    EXPECT_EQ(feed.changes, std::vector<QualityLevel>{QualityLevel::Medium});
    feed.Frames(600, kRoomy);
    EXPECT_EQ(feed.changes, (std::vector<QualityLevel>{QualityLevel::Medium, QualityLevel::High}));
    feed.Frames(5000, kRoomy);
    EXPECT_EQ(governor.Level(), QualityLevel::High) << "high is the top";
}

TEST(QualityGovernorTest, FramesThatFitWithoutRoomKeepTheLevel) {
    QualityGovernor governor(QualityLevel::Medium, QualityLevel::Low, QualityLevel::High);
    Feed feed{governor};
    feed.Frames(5000, kSteady);
    EXPECT_TRUE(feed.changes.empty());
}

TEST(QualityGovernorTest, OneTightFrameStartsTheRoomyStretchAgain) {
    QualityGovernor governor(QualityLevel::Low, QualityLevel::Low, QualityLevel::High);
    Feed feed{governor};
    feed.Frames(500, kRoomy);
    feed.Frames(1, kSteady);
    feed.Frames(500, kRoomy);
    EXPECT_TRUE(feed.changes.empty());
}

TEST(QualityGovernorTest, NeverChangesWithinTheHoldTime) {
    QualityGovernor::Tuning tuning;
    tuning.headroomFramesToStepUp = 10;
    QualityGovernor governor(QualityLevel::Low, QualityLevel::Low, QualityLevel::High, tuning);
    Feed feed{governor};
    feed.Frames(10, kRoomy);
    ASSERT_EQ(feed.changes, std::vector<QualityLevel>{QualityLevel::Medium});
    const double changedAt = feed.now;
    // Slow at once, then roomy again: every change waits out the hold.
    feed.Frames(30, kSlow);
    feed.Frames(2000, kRoomy);
    ASSERT_GE(feed.changes.size(), 2u);
    EXPECT_GE(feed.now, changedAt + tuning.holdSeconds);
    // Replayed with the time of each change: none closer than the hold.
    QualityGovernor again(QualityLevel::Low, QualityLevel::Low, QualityLevel::High, tuning);
    double now = 0.0;
    std::optional<double> last;
    const auto frame = [&](double seconds) {
        now += std::max(seconds, kFrame);
        if (again.Observe(now, seconds, true)) {
            if (last) {
                EXPECT_GE(now - *last, tuning.holdSeconds);
            }
            last = now;
        }
    };
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 12; ++i) {
            frame(kRoomy);
        }
        for (int i = 0; i < 6; ++i) {
            frame(kSlow);
        }
    }
}

TEST(QualityGovernorTest, ALevelTooSlowAfterAStepUpWaitsTwiceAsLong) {
    QualityGovernor::Tuning tuning;
    tuning.headroomFramesToStepUp = 300;
    QualityGovernor governor(QualityLevel::Low, QualityLevel::Low, QualityLevel::Medium, tuning);
    Feed feed{governor};
    feed.Frames(300, kRoomy);
    ASSERT_EQ(governor.Level(), QualityLevel::Medium);
    feed.Idle(tuning.holdSeconds);
    feed.Frames(5, kSlow);
    ASSERT_EQ(governor.Level(), QualityLevel::Low);
    feed.Idle(tuning.holdSeconds);
    feed.Frames(599, kRoomy);
    EXPECT_EQ(governor.Level(), QualityLevel::Low) << "the second try waits twice as long";
    feed.Frames(1, kRoomy);
    EXPECT_EQ(governor.Level(), QualityLevel::Medium);
}

TEST(QualityGovernorTest, KeepsWithinItsRange) {
    // A real GPU's range is high alone: slow frames change nothing.
    QualityGovernor pinned(QualityLevel::High, QualityLevel::High, QualityLevel::High);
    Feed slow{pinned};
    slow.Frames(1000, kSlow);
    EXPECT_TRUE(slow.changes.empty());
    // A start outside the range is brought into it.
    QualityGovernor clamped(QualityLevel::Low, QualityLevel::Medium, QualityLevel::High);
    EXPECT_EQ(clamped.Level(), QualityLevel::Medium);
}

}  // namespace
}  // namespace pz::test
