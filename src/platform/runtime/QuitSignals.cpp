#include "platform/runtime/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pz {

namespace {

// A signal handler can only leave a flag behind; this one is the process's
// single record of a quit signal.
volatile std::sig_atomic_t received = 0;

void OnQuitSignal(int signal) {
    received = signal;
    // A read of the script already under way returns (no SA_RESTART); one
    // about to begin reads from /dev/null and finds the end at once.
    const int savedErrno = errno;
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
        close(devNull);
    }
    errno = savedErrno;
}

}  // namespace

QuitSignals::QuitSignals() {
    received = 0;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction action = {};
        action.sa_handler = kSignals[i] == SIGPIPE ? SIG_IGN : OnQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(kSignals[i], &action, &previous_[i]);
    }
}

QuitSignals::~QuitSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &previous_[i], nullptr);
    }
}

int QuitSignals::Received() const {
    return received;
}

}  // namespace pz
