/*
 * Prints one line naming the place and the exception, then flushes.
 */
#include "guard.h"

#include <cstdio>

namespace engine {

void reportUncaught(const char* where, const char* what) noexcept {
    std::fprintf(stderr, "error: exception in %s: %s\n", where, what);
    std::fflush(stderr);
}

}  // namespace engine
