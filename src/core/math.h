#pragma once
// Fixed-point units, the angle tables and the integer helpers every simulation
// step is built on.
//
// Positions and lengths are int hundredths of an engine unit, angles int
// hundredths of a degree (a full turn is 36000, 0 along +x, 9000 along +y).
// Every non-integer step happens in one fixed way: trigonometric products in
// double, roots and clipping in float, and every real-to-integer conversion
// rounds to nearest with halves to even (RNE).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

#include "check.h"

namespace d2 {

// Units of measure.
inline constexpr int DMULTI = 100;

// Arithmetic that wraps at 32 bits, done in unsigned so that overflow is
// defined. Squared distances and dot products use these.
inline int WrapAdd(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int WrapSub(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int WrapMul(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Round to nearest, halves to even, into a 32-bit int. Requires the default
// rounding mode; a result outside the int range is a precondition failure
// (std::overflow_error).
//
// Inline, since every step along a heading and every distance asks it:
// 1.5 * 2^52 plus a magnitude below 2^51 lies in [2^52, 2^53), where the
// doubles are the whole numbers, so the addition rounds v to a whole number
// exactly as nearbyint does in the default mode (1.5 * 2^52 is even, so a
// half goes to the even neighbour), and the sum's low 32 bits hold that
// number in two's complement: one addition the result waits on, while the
// range check, on v itself, is a branch beside it. For a float (roots and
// clipping), a magnitude below 2^23 plus 2^23 has no bits left below the
// units, so the addition rounds it the same way and subtracting 2^23 again
// is exact; a larger magnitude is whole already and kept. Infinities and
// NaN fail the range checks. The project builds without contraction or
// fast-math, which keeps these operations as written.
[[noreturn]] void ThrowRneOverflow();
inline int RNE(double v) {
  // Exactly the values whose nearest whole number, halves to even, fits.
  if (!(v >= -2147483648.5 && v < 2147483647.5)) [[unlikely]] ThrowRneOverflow();
  const double sum = v + 6755399441055744.0;  // 1.5 * 2^52
  uint64_t bits;
  std::memcpy(&bits, &sum, sizeof bits);
  return static_cast<int>(static_cast<uint32_t>(bits));
}
inline int RNE(float v) {
  constexpr float kShift = 8388608.0f;  // 2^23
  const float m = std::fabs(v);
  const float r = std::copysign(m < kShift ? (m + kShift) - kShift : m, v);
  if (!(r >= -2147483648.0f && r < 2147483648.0f)) [[unlikely]] ThrowRneOverflow();
  return static_cast<int>(r);
}
class Math {
 public:
  static constexpr int D90 = 9000;
  static constexpr int D180 = 18000;
  static constexpr int D270 = 27000;
  static constexpr int D360 = 36000;
  static constexpr uint32_t MOD_ADLER = 65521;
  static constexpr int TABLE_SIZE = 36000;

  // Entry k holds sin, cos or tan of k/100 degrees rounded to seven decimal
  // places (the nearest double to that decimal). tan at 9000 and 27000 holds
  // the largest finite double. Filled once at start-up; shared and read-only.
  static const double* const _sinTable;
  static const double* const _cosTable;
  static const double* const _tanTable;
  // Entry 2k holds _cosTable[k] and 2k + 1 _sinTable[k], the layout Sin and
  // Cos read: a step along a heading needs both, from one cache line.
  static const double* const _cosSinTable;

  // Table lookups; degree100 must lie in [0, 35999] (no wrapping).
  static double Sin(int degree100);
  static double Cos(int degree100);
  static double Tan(int degree100);

  // Angle in [0, 35999] of the direction (x, y), truncated down to a whole
  // hundredth of a degree; exact axes give 0, 9000, 18000, 27000.
  static int Atan(int y, int x);
  // Angle in [0, 17998] whose table cosine brackets d; 0 when d is above 1.
  static int Acos(double d);

  // Atan's search: the entry of [min, max - 1] that BinarySearchAsc over
  // the tangent table finds for needle, reached by a walk from guess (any
  // value; the nearer, the faster).
  static int AtanSearch(int min, int max, double needle, int guess);
  // Atan's first guess: the angle of (x, y) from a small table of atan over
  // the ratio of the smaller coordinate to the larger, within an entry or
  // two of the answer (on the y axis, the answer itself).
  static int AtanGuess(int y, int x);
  // Atan for a direction whose quotient y / x is needle (not 0, not NaN)
  // and whose x is negative or not: the entry AtanSearch finds over the
  // quadrant's range, found by a walk over the first quadrant's entries
  // from guess (a first-quadrant index; the nearer, the faster).
  static int AtanFolded(double needle, bool xNegative, int guess);

  // The searches behind Atan and Acos. The body runs at least once; the
  // result lies in [min, max - 1]. Requires min < max.
  static int BinarySearchAsc(int min, int max, double needle, const double* table);
  static int BinarySearchDsc(int min, int max, double needle, const double* table);

  // Mathematical remainder modulo 36000, for every 32-bit input.
  static int WrapTo360(int degree);

  static int Pow2(int rhs) { return WrapMul(rhs, rhs); }
  static int Abs(int val) { return val < 0 ? -val : val; }
  static int Clamp(int val, int min, int max) { return val < min ? min : (val > max ? max : val); }

  static double DegreeToRadian(double deg) { return deg * 3.141592653589793 / 180; }
  static double RadianToDegree(double rad) { return rad * 57.29577951308232; }

  // Adler-32 over whole 32-bit words: each word is added as unsigned,
  // wrapping at 2^32, before the remainder is taken.
  static uint32_t Adler32(std::span<const int> arr);
};

// Eight-way direction bit flags.
class DIRECTION {
 public:
  static constexpr int UP = 1;
  static constexpr int DOWN = 2;
  static constexpr int LEFT = 4;
  static constexpr int RIGHT = 8;
  static constexpr int UP_RIGHT = 9;
  static constexpr int UP_LEFT = 5;
  static constexpr int DOWN_LEFT = 6;
  static constexpr int DOWN_RIGHT = 10;

  static constexpr int D225 = 2250;
  // One flag per 22.5-degree sector, starting at angle 0.
  static constexpr int ROTATION_TO_FLAG[16] = {8, 9, 9, 1, 1, 5, 5, 4, 4, 6, 6, 2, 2, 10, 10, 8};

  // rotation must be normalised ([0, 35999]).
  static int GetRotationToFlag(int rotation) {
    D2_REQUIRE(rotation >= 0 && rotation < 36000, "rotation must be normalised");
    return ROTATION_TO_FLAG[rotation / D225];
  }
};

inline double Math::Sin(int degree100) {
  D2_REQUIRE(degree100 >= 0 && degree100 < TABLE_SIZE, "angle must be in [0, 35999]");
  return _cosSinTable[2 * degree100 + 1];
}
inline double Math::Cos(int degree100) {
  D2_REQUIRE(degree100 >= 0 && degree100 < TABLE_SIZE, "angle must be in [0, 35999]");
  return _cosSinTable[2 * degree100];
}
inline double Math::Tan(int degree100) {
  D2_REQUIRE(degree100 >= 0 && degree100 < TABLE_SIZE, "angle must be in [0, 35999]");
  return _tanTable[degree100];
}

}  // namespace d2
