#pragma once

#include <optional>

namespace pz {

// When the desktop loop may start its next frame. Times are seconds on any
// steady clock. A frame is never started sooner than one refresh period of
// the display after the previous one when the loop must pace itself (the
// picture did not change, or no vsync waits for the display); with vsync
// the swap paces the loop, and the pacer only stops a driver that accepts
// vsync without waiting from running far above the display's rate.
class FramePacer {
  public:
    static constexpr int kUnknownRefreshRate = 60;
    // Under vsync: the share of a period below which a frame is too soon.
    // Below 1, so that a swap that waited for the display is never delayed
    // past the next one.
    static constexpr double kVsyncShare = 0.9;

    // A rate of 0 or less (unknown) counts as kUnknownRefreshRate.
    explicit FramePacer(int refreshRate = kUnknownRefreshRate) { SetRefreshRate(refreshRate); }

    void SetRefreshRate(int refreshRate);
    double Period() const { return period_; }

    // How long to wait at `now` before the next frame starts. `strict`: the
    // loop paces itself (a kept frame, or vsync off).
    double WaitBefore(double now, bool strict) const;
    void FrameStarted(double now) { lastStart_ = now; }
    // After a pause (a hidden window) the next frame may start at once.
    void Restart() { lastStart_.reset(); }

  private:
    double period_ = 1.0 / kUnknownRefreshRate;
    std::optional<double> lastStart_;
};

}  // namespace pz
