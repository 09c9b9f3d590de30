#pragma once
// Presentation randomness: jitter, random start points of animations and
// sounds, crater sizes. Seeded from the operating system at start-up, so it is
// different on every run; it never touches the simulation's own sequence.
// Tests may fix the seed with InitState.

#include <cstdint>

namespace engine {

class Random {
 public:
  // Uniform in [min, max] (both ends possible); min > max is swapped.
  static float Range(float min, float max);
  // Uniform integer in [min, max) ; min when max <= min.
  static int Range(int min, int max);
  // Uniform in [0, 1].
  static float value();
  static void InitState(uint64_t seed);
};

}  // namespace engine
