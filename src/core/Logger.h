#pragma once

#include <string>

namespace pz {

class Console;

enum class LogLevel { FINEST = 0, INFO = 1, WARNING = 2, ERROR = 3 };

// The game's logging with one global threshold. Messages go unchanged (no
// prefix, no level tag) to the platform console, FINEST ones as its debug
// lines. A verbose run (--verbose) passes every level whatever the
// threshold says.
class Logger {
  public:
    static void SetLogLevel(LogLevel newLogLevel) { logLevel = newLogLevel; }
    static LogLevel GetLogLevel() { return logLevel; }
    static void SetVerbose(bool isVerbose) { verbose = isVerbose; }
    static void Log(const std::string& message, LogLevel msgLogLevel);

    // Where the lines go; the runner attaches its console at start.
    static void SetConsole(Console* console) { sink = console; }

  private:
    static inline LogLevel logLevel = LogLevel::FINEST;
    static inline Console* sink = nullptr;
    static inline bool verbose = false;
};

}  // namespace pz
