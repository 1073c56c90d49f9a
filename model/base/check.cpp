/*
 * Ends the process on a failed check, once its place, reason and condition reach stderr.
 */
#include "model/base/check.h"

#include <cstdio>
#include <cstdlib>

namespace tavorin {

void CheckFailed(const char* condition, const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", file, line, what, condition);
    std::fflush(stderr);
    std::abort();
}

} // namespace tavorin
