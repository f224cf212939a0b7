#include "platform/base/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

namespace pz {

namespace {

std::string Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    }
    return text;
}

// The concurrent file is cut short once it grows past this, at a start.
constexpr off_t kConcurrentLimit = 1 << 20;

// Appended to by every copy that starts beside a running one; a link
// planted at its name is not followed.
std::FILE* OpenConcurrent(const std::filesystem::path& path) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_size > kConcurrentLimit) {
        if (::ftruncate(fd, 0) != 0) {
            // Still appended to; only longer than it should be.
        }
    }
    std::FILE* file = ::fdopen(fd, "a");
    if (file == nullptr) {
        ::close(fd);
    }
    return file;
}

}  // namespace

std::filesystem::path LogFile::ConcurrentFile(const std::filesystem::path& folder,
                                              const std::string& name) {
    return folder / (name + ".concurrent.log");
}

std::filesystem::path LogFile::RunFile(const std::filesystem::path& folder, const std::string& name,
                                       int index) {
    return folder / (index == 0 ? name + ".log" : name + "." + std::to_string(index) + ".log");
}

LogFile::Opened LogFile::Open(const std::filesystem::path& folder, const std::string& name,
                              int keep) {
    keep = keep < 1 ? 1 : keep;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return {nullptr, "cannot create " + folder.string() + ": " + ec.message()};
    }
    // A lock file that cannot be made (a folder that takes no file) locks
    // nothing: the log itself then says why it cannot be written.
    auto lock = std::make_unique<FileLock>(folder / (name + ".log.lock"));
    if (lock->GetOutcome() == FileLock::Outcome::HeldElsewhere) {
        const std::filesystem::path path = ConcurrentFile(folder, name);
        std::FILE* file = OpenConcurrent(path);
        if (file == nullptr) {
            return {nullptr, "cannot write " + path.string() + ": " + std::strerror(errno)};
        }
        return {std::unique_ptr<LogFile>(new LogFile(path, file, nullptr)), {}};
    }
    // Oldest first, so that every move goes to a free name. A file that
    // cannot move stays where it is; the new run still gets a file of its own.
    std::filesystem::remove(RunFile(folder, name, keep - 1), ec);
    for (int index = keep - 2; index >= 0; --index) {
        std::filesystem::rename(RunFile(folder, name, index), RunFile(folder, name, index + 1), ec);
    }
    const std::filesystem::path path = RunFile(folder, name, 0);
    // "x": a file left in the way (a failed move) is not written over; the
    // link a planted name could be is not followed either.
    std::FILE* file = std::fopen(path.c_str(), "wx");
    if (file == nullptr && errno == EEXIST) {
        std::filesystem::remove(path, ec);
        file = std::fopen(path.c_str(), "wx");
    }
    if (file == nullptr) {
        return {nullptr, "cannot write " + path.string() + ": " + std::strerror(errno)};
    }
    return {std::unique_ptr<LogFile>(new LogFile(path, file, std::move(lock))), {}};
}

LogFile::LogFile(std::filesystem::path path, std::FILE* file, std::unique_ptr<FileLock> lock)
    : path_(std::move(path)), file_(file), lock_(std::move(lock)) {}

LogFile::~LogFile() {
    std::fclose(file_);
}

void LogFile::Write(std::string_view level, std::string_view text) {
    const std::string head = Now() + " " + std::string(level) + " ";
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::fwrite(head.data(), 1, head.size(), file_);
        std::fwrite(line.data(), 1, line.size(), file_);
        std::fputc('\n', file_);
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    std::fflush(file_);
}

}  // namespace pz
