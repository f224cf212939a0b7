/*
 * Reports a failed PZ_CHECK on stderr, then returns to the caller unless PLAZORA_CHECKS_ABORT is
 * defined.
 */
#include "platform/base/Check.h"

#include <cstdio>
#include <cstdlib>

namespace pz::check {

void Failed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", file, line, message, condition);
#ifdef PLAZORA_CHECKS_ABORT
    std::abort();
#endif
}

}  // namespace pz::check
