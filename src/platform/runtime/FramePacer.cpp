/*
 * Turns the display's refresh rate into the earliest time the next frame may start, counted from
 * the last start.
 */
#include "platform/runtime/FramePacer.h"

#include <algorithm>

namespace pz {

void FramePacer::SetRefreshRate(int refreshRate) {
    period_ = 1.0 / (refreshRate > 0 ? refreshRate : kUnknownRefreshRate);
}

double FramePacer::WaitBefore(double now, bool strict) const {
    if (!lastStart_) {
        return 0.0;
    }
    // At 60 Hz a strict frame starts 16.7 ms after the last one, otherwise 15 ms.
    const double soonest = *lastStart_ + period_ * (strict ? 1.0 : kVsyncShare);
    return std::max(soonest - now, 0.0);
}

}  // namespace pz
