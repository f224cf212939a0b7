/*
 * Drops messages below the threshold and passes the rest to the attached console, or to stderr
 * while none is attached.
 */
#include "core/Logger.h"

#include <iostream>

#include "platform/base/Console.h"

namespace pz {

void Logger::Log(const std::string& message, LogLevel msgLogLevel) {
    // With the threshold at WARNING, INFO (1 < 2) stops here and WARNING itself passes.
    if (!verbose && static_cast<int>(msgLogLevel) < static_cast<int>(logLevel)) {
        return;
    }
    ConsoleChannel channel = ConsoleChannel::Info;
    if (msgLogLevel == LogLevel::FINEST) {
        channel = ConsoleChannel::Debug;
    } else if (msgLogLevel == LogLevel::WARNING) {
        channel = ConsoleChannel::Warning;
    } else if (msgLogLevel == LogLevel::ERROR) {
        channel = ConsoleChannel::Error;
    }
    if (sink != nullptr) {
        sink->Write(channel, message);
    } else {
        std::cerr << message << '\n';  // stdout is the script's, even before a console
    }
}

}  // namespace pz
