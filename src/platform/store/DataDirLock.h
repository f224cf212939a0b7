#pragma once

#include <filesystem>
#include <string>

namespace pz {

// One running game per save folder. Two copies on one folder would each
// play from their own copy of the saved data and write over each other, so
// the first one holds an exclusive advisory lock (flock) on a file beside
// the database for its whole run. The kernel drops the lock when the process
// ends in any way, a kill or a crash included, so no stale lock is ever left.
class DataDirLock {
public:
    static constexpr const char* kFileName = "plazora.lock";

    enum class Outcome { Held, AlreadyRunning, Failed };

    // Tries once, without waiting; the folder must exist.
    explicit DataDirLock(const std::filesystem::path& dir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    Outcome GetOutcome() const { return outcome_; }
    // The one line to show when the lock is not held, naming the folder.
    const std::string& Message() const { return message_; }

private:
    int fd_ = -1;
    Outcome outcome_ = Outcome::Failed;
    std::string message_;
};

}  // namespace pz
