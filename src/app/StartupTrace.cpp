/*
 * Times the span from construction to the first presented frame and writes it once, if the
 * environment asks for it.
 */
#include "app/StartupTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pz {

namespace {

bool TraceRequested() {
    const char* value = std::getenv("PLAZORA_TRACE_STARTUP");
    return value != nullptr && std::strcmp(value, "") != 0 && std::strcmp(value, "0") != 0;
}

}  // namespace

StartupTrace::StartupTrace(std::ostream& out)
    : out_(out), enabled_(TraceRequested()), start_(Clock::now()) {}

void StartupTrace::FramePresented() {
    if (!enabled_ || reported_) {
        return;
    }
    reported_ = true;
    // The steady clock measures the span, since changes to the system time cannot distort it; the
    // system clock supplies only the wall time.
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    const double wall =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    char line[160];
    std::snprintf(line, sizeof line,
                  "plazora: first frame presented %.1f ms after start (wall clock %.6f s)\n", ms,
                  wall);
    out_ << line << std::flush;
}

}  // namespace pz
