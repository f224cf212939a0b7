#pragma once

#include <chrono>
#include <ostream>

namespace pz {

// An opt-in timing log of the start-up: with PLAZORA_TRACE_STARTUP set (to
// anything but "" or "0") the first presented frame prints one line to
// standard error,
//   plazora: first frame presented 123.4 ms after start (wall clock 1700000000.123456 s)
// measured from the construction of the trace, which the game does first
// thing. The wall-clock time lets a caller add what came before (loading
// the program), measured from its own clock.
class StartupTrace {
  public:
    using Clock = std::chrono::steady_clock;

    // Reads the environment.
    explicit StartupTrace(std::ostream& out);

    // Call after each presented frame; prints on the first call only.
    void FramePresented();

  private:
    std::ostream& out_;
    bool enabled_;
    bool reported_ = false;
    Clock::time_point start_;
};

}  // namespace pz
