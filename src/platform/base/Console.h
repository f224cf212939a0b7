#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pz {

class LogFile;

// Debug lines are written only by a verbose console.
enum class ConsoleChannel { Debug, Info, Warning, Error };

// The platform console. The game's console writes every line, information
// included, to stderr: stdout belongs to the script's `dump` lines, which a
// program reads as JSON. Tests give it streams of their own, or attach a
// capture to see every line that was written. With a log file attached,
// every line goes there too, with its level in front. Secrets it is told of
// never reach a stream, the capture or the log.
class Console {
  public:
    struct Line {
        ConsoleChannel channel;
        std::string text;
    };

    Console();
    Console(std::ostream& out, std::ostream& err);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void Debug(std::string_view text);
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
    // Debug lines are dropped unless verbose.
    void SetVerbose(bool verbose) { verbose_ = verbose; }
    bool Verbose() const { return verbose_; }
    void AttachLog(std::unique_ptr<LogFile> log);
    const LogFile* Log() const { return log_.get(); }
    // Every occurrence of `secret` (when not empty) is written as [hidden].
    void AddSecret(std::string secret);
    static const char* LevelName(ConsoleChannel channel);

  private:
    std::ostream* out_;
    std::ostream* err_;
    bool capturing_ = false;
    bool echo_ = true;
    bool verbose_ = false;
    std::vector<Line> captured_;
    std::unique_ptr<LogFile> log_;
    std::vector<std::string> secrets_;
};

}  // namespace pz
