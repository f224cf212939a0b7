#pragma once

#include <cstdio>
#include <cstdlib>

// A broken expectation is a finding: say which one, then crash so that the
// fuzzer keeps the input.
inline void FuzzRequire(bool condition, const char* what, const char* file, int line) {
    if (!condition) {
        std::fprintf(stderr, "%s:%d: expectation failed: %s\n", file, line, what);
        std::abort();
    }
}

#define REQUIRE(condition) FuzzRequire((condition), #condition, __FILE__, __LINE__)
