/*
 * Sorts each frame in motion into slow, roomy or in between, and lets two counters decide on a
 * change of one level. Both counters keep running during the hold time, so a change may come with
 * the first frame after it.
 */
#include "platform/render/QualityGovernor.h"

#include <algorithm>

namespace pz {

QualityGovernor::QualityGovernor(QualityLevel start, QualityLevel lowest, QualityLevel highest)
    : QualityGovernor(start, lowest, highest, Tuning{}) {}

QualityGovernor::QualityGovernor(QualityLevel start, QualityLevel lowest, QualityLevel highest,
                                 Tuning tuning)
    : tuning_(tuning),
      level_(std::clamp(start, lowest, highest)),
      lowest_(lowest),
      highest_(highest),
      headroomNeeded_(tuning.headroomFramesToStepUp) {}

std::optional<QualityLevel> QualityGovernor::Observe(double now, double seconds, bool inMotion) {
    if (!inMotion) {
        return std::nullopt;
    }
    if (seconds > tuning_.targetSeconds * tuning_.slowFactor) {
        ++slow_;
        headroom_ = 0;
    } else {
        // With the default tuning a frame above about 19.2 ms is slow and one below about 8.3 ms
        // leaves room. A 12 ms frame takes one from `slow_` and still breaks the headroom run.
        slow_ = std::max(slow_ - 1, 0);
        headroom_ = seconds < tuning_.targetSeconds * tuning_.headroomFactor ? headroom_ + 1 : 0;
    }
    const bool held = lastChange_ && now - *lastChange_ < tuning_.holdSeconds;
    if (held) {
        return std::nullopt;
    }
    if (slow_ >= tuning_.slowFramesToStepDown && level_ > lowest_) {
        // Too slow right after a step up: that level waits longer next time.
        if (lastWasUp_) {
            // From 600 to 1200 frames, for example; nothing lowers it again, and it applies to
            // steps up from any level.
            headroomNeeded_ *= 2;
        }
        ChangeTo(StepDown(level_), now);
        lastWasUp_ = false;
        return level_;
    }
    if (headroom_ >= headroomNeeded_ && level_ < highest_) {
        ChangeTo(StepUp(level_), now);
        lastWasUp_ = true;
        return level_;
    }
    return std::nullopt;
}

// Frames measured at the old level say nothing about the new one.
void QualityGovernor::ChangeTo(QualityLevel level, double now) {
    level_ = level;
    lastChange_ = now;
    slow_ = 0;
    headroom_ = 0;
}

}  // namespace pz
