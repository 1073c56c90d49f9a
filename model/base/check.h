#pragma once
// Development checks: invariants that the code keeps by construction, checked
// where a mistake would otherwise read unset memory or go on with a wrong
// result. They are compiled in where TAVORIN_CHECKS is defined (the dev, asan
// and fuzz presets) and cost nothing in a release build.
//
//   TAVORIN_CHECK(lineCount == filled, "lines counted equal lines filled");
//
// A failed check names itself and its place on stderr and aborts: loud, so a
// test, a fuzzer or a sanitizer run stops right there.

namespace tavorin {

[[noreturn]] void CheckFailed(const char* condition, const char* what, const char* file, int line);

// Whether this build checks its invariants.
inline constexpr bool kChecksOn =
#if defined(TAVORIN_CHECKS)
    true;
#else
    false;
#endif

} // namespace tavorin

#if defined(TAVORIN_CHECKS)
#define TAVORIN_CHECK(condition, what)                                                             \
    ((condition) ? static_cast<void>(0)                                                            \
                 : ::tavorin::CheckFailed(#condition, what, __FILE__, __LINE__))
#else
// Not evaluated, but still compiled: a check cannot rot in release builds.
#define TAVORIN_CHECK(condition, what) static_cast<void>(sizeof(!(condition)))
#endif
