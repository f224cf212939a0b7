#pragma once

#include <sys/types.h>
#include <filesystem>
#include <optional>
#include <string>

namespace pz::test {

// A display for tests that open windows. With DISPLAY already set it just
// uses that one; otherwise it starts a private Xvfb on a display number the
// server picks itself (parallel test processes never collide), waits until it
// accepts connections, points DISPLAY at it and stops it again when destroyed.
class XvfbSession {
  public:
    // Throws std::runtime_error saying what is missing when no display can be had.
    explicit XvfbSession(int width = 1280, int height = 800);
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    const std::string& Display() const { return display_; }
    bool StartedOwnServer() const { return pid_ > 0; }

  private:
    // One start of the server; false, with the reason in `why`, when it did
    // not come up, and then nothing of it is left running.
    bool TryStart(const std::filesystem::path& xvfb, int width, int height, std::string& why);
    void Stop();

    std::string display_;
    pid_t pid_ = -1;
    std::filesystem::path log_;
    std::optional<std::string> previousDisplay_;
};

// One display for the whole test process, started on first use. Returns
// nullptr and fills `error` when there is none.
XvfbSession* SharedDisplay(std::string& error);

}  // namespace pz::test
