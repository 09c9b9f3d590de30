#pragma once
// Precondition checks of the deterministic core.
//
// The core trusts its callers (normalised angles, non-zero divisors,
// non-negative seeds): checking every call in a release build would cost time
// in the hottest loops of the battle. Debug builds check each stated
// precondition and stop with the failing condition, file and line.

#include <cstdio>
#include <cstdlib>

#ifdef NDEBUG
#define D2_REQUIRE(cond, what) ((void)0)
#else
#define D2_REQUIRE(cond, what)                                                         \
  ((cond) ? (void)0                                                                    \
          : (std::fprintf(stderr, "%s:%d: precondition failed: %s (%s)\n", __FILE__,  \
                          __LINE__, #cond, what),                                      \
             std::abort()))
#endif
