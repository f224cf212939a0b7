#include "platform/store/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/TextCodec.h"

namespace pz {

DataDirLock::DataDirLock(const std::filesystem::path& dir, const std::string& lockFile) {
    const std::string folder = TextCodec::EscapeControls(dir.string());
    const std::filesystem::path file = dir / lockFile;
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        message_ = "cannot lock the save folder " + folder + ": " + std::strerror(errno);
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
    const int reason = errno;
    ::close(fd_);
    fd_ = -1;
    if (reason == EWOULDBLOCK) {
        outcome_ = Outcome::AlreadyRunning;
        message_ = "the save folder " + folder + " is held by another running copy";
    } else {
        message_ = "cannot lock the save folder " + folder + ": " + std::strerror(reason);
    }
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // releases the lock
    }
}

}  // namespace pz
