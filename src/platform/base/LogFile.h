#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/FileLock.h"

namespace pz {

// One run's log file, NAME.log in a folder of the application's, opened
// after the runs before it moved one place down: NAME.log becomes
// NAME.1.log, NAME.1.log becomes NAME.2.log and so on, the oldest beyond
// `keep` files removed. Each line starts with its time and level:
//   2026-01-31 18:04:05 ERROR the text
// Written through at once, so a crash loses no line before it.
//
// While a run's log is open, a lock beside it (NAME.log.lock) says so. A
// second copy started meanwhile (refused for its data folder, or playing
// another) moves nothing: enough such starts would otherwise push the
// running copy's log down the line until it was removed while still being
// written. It appends to NAME.concurrent.log instead.
class LogFile {
  public:
    struct Opened {
        std::unique_ptr<LogFile> file;  // null when it cannot be opened
        std::string error;              // why, when it cannot
    };
    // `keep` counts NAME.log itself; at least 1.
    static Opened Open(const std::filesystem::path& folder, const std::string& name, int keep);

    // NAME.log, NAME.1.log... for the place `index` (0 the newest).
    static std::filesystem::path RunFile(const std::filesystem::path& folder,
                                         const std::string& name, int index);
    // Where a copy started while another's log is open writes.
    static std::filesystem::path ConcurrentFile(const std::filesystem::path& folder,
                                                const std::string& name);

    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Every line of `text` with the time and `level` in front.
    void Write(std::string_view level, std::string_view text);
    const std::filesystem::path& Path() const { return path_; }

  private:
    LogFile(std::filesystem::path path, std::FILE* file, std::unique_ptr<FileLock> lock);

    std::filesystem::path path_;
    std::FILE* file_;
    // NAME.log.lock while this run's log is open; released after the file
    // is closed (members go in reverse order), so the next run may move it.
    std::unique_ptr<FileLock> lock_;
};

}  // namespace pz
