#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace pz {

// One run's log file, NAME.log in a folder of the application's, opened
// after the runs before it moved one place down: NAME.log becomes
// NAME.1.log, NAME.1.log becomes NAME.2.log and so on, the oldest beyond
// `keep` files removed. Each line starts with its time and level:
//   2026-01-31 18:04:05 ERROR the text
// Written through at once, so a crash loses no line before it.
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

    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Every line of `text` with the time and `level` in front.
    void Write(std::string_view level, std::string_view text);
    const std::filesystem::path& Path() const { return path_; }

  private:
    LogFile(std::filesystem::path path, std::FILE* file);

    std::filesystem::path path_;
    std::FILE* file_;
};

}  // namespace pz
