#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace pz {

enum class ConsoleChannel { Info, Warning, Error };

// The platform console. The game's console writes every line, information
// included, to stderr: stdout belongs to the script's `dump` lines, which a
// program reads as JSON. Tests give it streams of their own, or attach a
// capture to see every line that was written.
class Console {
  public:
    struct Line {
        ConsoleChannel channel;
        std::string text;
    };

    Console();
    Console(std::ostream& out, std::ostream& err);

    void Info(std::string_view text);
    void Warning(std::string_view text);
    void Error(std::string_view text);
    void Write(ConsoleChannel channel, std::string_view text);

    // Keeps a copy of every line written from now on; the stream output goes on.
    void StartCapture();
    const std::vector<Line>& Captured() const { return captured_; }
    void ClearCaptured() { captured_.clear(); }
    // Silences the streams (tests that only want the capture).
    void SetEcho(bool echo) { echo_ = echo; }

  private:
    std::ostream* out_;
    std::ostream* err_;
    bool capturing_ = false;
    bool echo_ = true;
    std::vector<Line> captured_;
};

}  // namespace pz
