#pragma once
// The battle's only source of chance: a fixed cycle of 1000 stored values
// walked by one cursor. A battle is reproduced exactly by its seed and by the
// order of draws; presentation randomness never comes from here.
//
// The cursor is per thread, so independent battles may run on several
// threads; the values are shared and read-only.

#include "check.h"

namespace d2 {

class Rand {
 public:
  static const int _values[1000];
  static constexpr int _valuesLen = 1000;
  // -1 before the first Init, so a first draw returns entry 0.
  static thread_local int _index;

  // seed must be non-negative.
  static void Init(int seed) {
    D2_REQUIRE(seed >= 0, "seed must be non-negative");
    _index = seed % _valuesLen;
  }
  // Advances, then reads. Every overload consumes exactly one entry.
  static int Next() {
    _index = (_index + 1) % _valuesLen;
    return _values[_index];
  }
  // max must not be 0; for max > 0 the result lies in [0, max - 1].
  static int Next(int max) {
    D2_REQUIRE(max != 0, "max must not be 0");
    return Next() % max;
  }
  // max must differ from min, and max - min must fit in an int; for
  // max > min the result lies in [min, max - 1].
  static int Next(int min, int max) {
    D2_REQUIRE(max != min, "max must differ from min");
    D2_REQUIRE(static_cast<long long>(max) - min <= 2147483647LL && static_cast<long long>(max) - min >= -2147483647LL,
               "range must fit in an int");
    return min + Next() % (max - min);
  }
};

}  // namespace d2
