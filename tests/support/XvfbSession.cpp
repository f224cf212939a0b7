/*
 * Provides the X display that tests draw on, either the one DISPLAY already names or a private
 * Xvfb child process. For its own server the constructor calls TryStart up to three times; each
 * try forks, reads the display number Xvfb picked from a pipe and checks that it takes
 * connections. DISPLAY is changed only after a try has succeeded, and the destructor puts it back
 * before Stop ends the server. SharedDisplay keeps one session for the whole process and hands a
 * failed start on as text.
 */
#include "support/XvfbSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace pz::test {

namespace {

// Applies to each poll, so the wait begins anew with every byte that arrives.
constexpr int kStartTimeoutMs = 15000;

std::optional<std::filesystem::path> FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / program;
        // The first executable match wins, in the order of PATH.
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::string ReadLog(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps the end of a long log, where a server that gave up writes its last words. A log that
    // cannot be opened reads as empty text.
    constexpr std::size_t kTail = 600;
    return text.size() > kTail ? "..." + text.substr(text.size() - kTail) : text;
}

bool Connects(const std::string& path, bool abstract) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte and is not a file at all.
    const std::size_t offset = abstract ? 1 : 0;
    // The copy stops one byte short of the field, so the zeroed structure always leaves a
    // terminator.
    std::strncpy(address.sun_path + offset, path.c_str(), sizeof(address.sun_path) - 1 - offset);
    // The length is part of an abstract name, and trailing zero bytes would name another socket.
    // For display 99 on Linux it is 2 bytes of family, 1 zero byte and 18 characters, 21 in all.
    const socklen_t length =
        abstract ? static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size())
                 : static_cast<socklen_t>(sizeof(address));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
    ::close(fd);
    return ok;
}

// The server is up when it takes a connection the way X clients make one:
// libxcb tries the abstract socket first and the file in /tmp/.X11-unix after.
bool AcceptsConnections(int display) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(display);
    return Connects(path, true) || Connects(path, false);
}

// Reads the display number Xvfb writes, one line, or nothing by the deadline.
std::optional<int> ReadDisplayNumber(int fd, std::string& why) {
    std::string number;
    while (true) {
        pollfd waiting{fd, POLLIN, 0};
        const int polled = ::poll(&waiting, 1, kStartTimeoutMs);
        // A signal that interrupts the wait is no failure, so the poll is repeated.
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled == 0) {
            why = "no display number within " + std::to_string(kStartTimeoutMs / 1000) + " s";
            return std::nullopt;
        }
        char c = 0;
        const ssize_t got = polled < 0 ? -1 : ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes mean that every write end is closed, so the child has gone. This works only
        // because the parent closes its own copy of the write end before reading.
        if (got <= 0) {
            why = "Xvfb ended before it named its display";
            return std::nullopt;
        }
        if (c == '\n') {
            break;
        }
        number.push_back(c);
    }
    // Only digits may reach stoi, which would throw on an empty or non-numeric line.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        why = "Xvfb named no display number (\"" + number + "\")";
        return std::nullopt;
    }
    return std::stoi(number);
}

}  // namespace

XvfbSession::XvfbSession(int width, int height) {
    // An empty DISPLAY counts as none. An existing display is used as it is, and no server is
    // started.
    if (const char* existing = std::getenv("DISPLAY"); existing != nullptr && *existing != '\0') {
        display_ = existing;
        return;
    }
    const std::optional<std::filesystem::path> xvfb = FindOnPath("Xvfb");
    if (!xvfb) {
        throw std::runtime_error(
            "These tests need a display: DISPLAY is not set and Xvfb is not installed "
            "(apt-get install xvfb)");
    }

    // Many test processes start their servers at once, each probing display
    // numbers from 0 upward, so one start can lose a race with another; a
    // fresh start picks again.
    constexpr int kAttempts = 3;
    std::string why;
    // The last failed try throws, so the code after the loop runs only with a server up.
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (TryStart(*xvfb, width, height, why)) {
            break;
        }
        if (attempt == kAttempts) {
            throw std::runtime_error("Xvfb did not come up in " + std::to_string(kAttempts) +
                                     " starts; the last: " + why);
        }
    }
    // Copied before setenv replaces the value. No value means DISPLAY was unset, which the
    // destructor restores by unsetting it again.
    if (const char* before = std::getenv("DISPLAY"); before != nullptr) {
        previousDisplay_ = before;
    }
    ::setenv("DISPLAY", display_.c_str(), 1);
}

bool XvfbSession::TryStart(const std::filesystem::path& xvfb, int width, int height,
                           std::string& why) {
    std::array<int, 2> ready{};
    // Close-on-exec keeps both ends out of other programs this process may start; a stray write
    // end would hide the end of file that tells of Xvfb's death.
    if (::pipe2(ready.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("Cannot create a pipe for Xvfb: ") +
                                 std::strerror(errno));
    }
    std::string logTemplate =
        (std::filesystem::temp_directory_path() / "plazora-xvfb-XXXXXX").string();
    // mkstemp writes the chosen name into its argument, so it needs a writable buffer with a
    // terminating zero.
    std::vector<char> logName(logTemplate.begin(), logTemplate.end());
    logName.push_back('\0');
    const int logFd = ::mkstemp(logName.data());
    log_ = logName.data();

    // The argument strings are built before the fork, so the child has nothing to allocate before
    // exec.
    const std::string fdArgument = std::to_string(ready[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = ::fork();
    // Clearing close-on-exec lets the write end survive exec under the number given to -displayfd.
    // If exec fails, _exit ends the child without running the parent's exit handlers, and the
    // parent reads an end of file.
    if (pid_ == 0) {
        // The child keeps only the write end, which Xvfb fills with its display number.
        ::fcntl(ready[1], F_SETFD, 0);
        // Without a log file the start still goes ahead, with the server's output going where the
        // test's own goes.
        if (logFd >= 0) {
            ::dup2(logFd, STDOUT_FILENO);
            ::dup2(logFd, STDERR_FILENO);
        }
        ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fdArgument.c_str(), "-screen", "0",
                screen.c_str(), "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    if (logFd >= 0) {
        ::close(logFd);
    }
    if (pid_ < 0) {
        ::close(ready[0]);
        throw std::runtime_error(std::string("Cannot start Xvfb: ") + std::strerror(errno));
    }

    std::optional<int> number = ReadDisplayNumber(ready[0], why);
    ::close(ready[0]);
    if (number && !AcceptsConnections(*number)) {
        why = "display :" + std::to_string(*number) + " takes no connection";
        number.reset();
    }
    if (!number) {
        // The log is read before Stop, which deletes it. Stop also reaps the child, so the next
        // try begins with no server left over.
        why += "; its log: " + ReadLog(log_);
        Stop();
        return false;
    }
    display_ = ":" + std::to_string(*number);
    return true;
}

// Touches DISPLAY only if this session started a server. The old value returns first, so the
// variable does not name a server that is already gone.
XvfbSession::~XvfbSession() {
    if (pid_ > 0) {
        if (previousDisplay_) {
            ::setenv("DISPLAY", previousDisplay_->c_str(), 1);
        } else {
            ::unsetenv("DISPLAY");
        }
    }
    Stop();
}

void XvfbSession::Stop() {
    // The wait blocks until the server has exited and leaves no zombie. Resetting the id makes a
    // second call do nothing.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (!log_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(log_, ignored);
        log_.clear();
    }
}

XvfbSession* SharedDisplay(std::string& error) {
    // Started once per test process and stopped when the process ends.
    static std::unique_ptr<XvfbSession> session;
    static std::string failure;
    // A failure is remembered, so later callers get the same text at once instead of waiting
    // through three more starts.
    if (!session && failure.empty()) {
        try {
            session = std::make_unique<XvfbSession>();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    error = failure;
    // The static keeps ownership; the caller gets a plain pointer, null when the start failed.
    return session.get();
}

}  // namespace pz::test
