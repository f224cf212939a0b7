#pragma once

#include <filesystem>

namespace pz {

// An exclusive advisory lock (flock) on a file, tried once without waiting
// and held until destroyed. The kernel drops it when the process ends in
// any way, a kill or a crash included, so no stale lock is ever left. The
// file is made when missing.
class FileLock {
  public:
    enum class Outcome { Held, HeldElsewhere, Failed };

    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    Outcome GetOutcome() const { return outcome_; }
    // The errno of a failure, 0 otherwise.
    int Error() const { return error_; }

  private:
    int fd_ = -1;
    Outcome outcome_ = Outcome::Failed;
    int error_ = 0;
};

}  // namespace pz
