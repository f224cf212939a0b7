#pragma once

#include <optional>

#include "platform/render/RenderQuality.h"

namespace pz {

// Chooses the automatic quality level from measured frame times of frames
// in motion (a world drawn anew): a few slow frames step it down, a long
// stretch with room to spare steps it up, and it never changes twice within
// a hold time. A level that proved too slow right after a step up needs a
// twice as long stretch before it is tried again, so that the level does
// not swing between two neighbours. Knows no clock: the caller says when.
class QualityGovernor {
  public:
    struct Tuning {
        double targetSeconds = 1.0 / 60.0;  // what a frame in motion should take at most
        double slowFactor = 1.15;           // above target × this a frame is slow
        int slowFramesToStepDown = 5;       // slow frames, each fast one taking one back
        double headroomFactor = 0.5;        // below target × this a frame leaves room
        int headroomFramesToStepUp = 600;   // in a row, at rest not counted
        double holdSeconds = 4.0;           // between two changes
    };

    // Starts at `start`, kept within [lowest, highest].
    QualityGovernor(QualityLevel start, QualityLevel lowest, QualityLevel highest);
    QualityGovernor(QualityLevel start, QualityLevel lowest, QualityLevel highest, Tuning tuning);

    // A frame drawn at `now` (seconds on any steady clock) took `seconds`;
    // frames at rest (`inMotion` false) change nothing. The new level when
    // this frame changed it.
    std::optional<QualityLevel> Observe(double now, double seconds, bool inMotion);

    QualityLevel Level() const { return level_; }

  private:
    void ChangeTo(QualityLevel level, double now);

    Tuning tuning_;
    QualityLevel level_;
    QualityLevel lowest_;
    QualityLevel highest_;
    int slow_ = 0;
    int headroom_ = 0;
    int headroomNeeded_;
    std::optional<double> lastChange_;
    bool lastWasUp_ = false;
};

}  // namespace pz
