/*
 * Takes the lock in the constructor and keeps the descriptor open as long as it is held, since
 * closing it gives the lock up.
 */
#include "platform/base/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace pz {

FileLock::FileLock(const std::filesystem::path& file) {
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    int result = 0;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        outcome_ = Outcome::Held;
        return;
    }
    // Saved before close, which may change errno.
    error_ = errno;
    ::close(fd_);
    fd_ = -1;
    outcome_ = error_ == EWOULDBLOCK ? Outcome::HeldElsewhere : Outcome::Failed;
}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // releases the lock
    }
}

}  // namespace pz
