#pragma once

#include <csignal>
#include <iterator>

namespace pz {

// While it lives, SIGTERM, SIGINT and SIGHUP ask the game to quit as the
// window's close button does, instead of ending the process on the spot, and
// SIGPIPE is ignored, so a closed standard output shows as a failed write.
// A script read from standard input reaches its end at the signal, so a run
// waiting for its next line stops waiting. The handlers it replaced come back
// when it goes; make one per process, before the window (the window library
// then leaves these signals to it).
class QuitSignals {
  public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The last quit signal that came, or 0.
    int Received() const;

  private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};
    struct sigaction previous_[std::size(kSignals)] = {};
};

}  // namespace pz
