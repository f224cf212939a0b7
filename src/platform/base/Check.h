#pragma once

// Checks for programmer errors: a dead handle dereferenced, a service asked
// for that was never provided, a state the code cannot reach. In tests and
// development builds a failed check names the file, the line and the fault
// and aborts, so the fault is found where it happens; in a release build it
// writes the same line to standard error and goes on, since a player loses
// less from a wrong frame than from a crash.
//
// Only for faults of the code itself; bad input (a damaged save, a missing
// asset, a malformed answer) is handled where it arrives.

namespace pz::check {

[[gnu::cold]] void Failed(const char* condition, const char* message, const char* file, int line);

}  // namespace pz::check

#define PZ_CHECK(condition, message)                                        \
    do {                                                                    \
        if (!(condition)) [[unlikely]] {                                    \
            ::pz::check::Failed(#condition, (message), __FILE__, __LINE__); \
        }                                                                   \
    } while (false)
