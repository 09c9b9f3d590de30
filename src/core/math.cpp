#include "math.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace d2 {

namespace {

double s_sin[Math::TABLE_SIZE];
double s_cos[Math::TABLE_SIZE];
double s_tan[Math::TABLE_SIZE];
// The cosine and sine of each entry side by side, as a step along a heading
// reads them: one cache line for both.
double s_cosSin[2 * Math::TABLE_SIZE];

// Atan's first guess: the angle in hundredths of a degree of atan(t) for t
// in [0, 1], linear over each step [i, i + 1] / steps of u = t * steps as
// base + u * rise (the line through the points at both ends). Only speed
// depends on these values (the search checks every guess against the
// tangent table), so libm's last bits do not matter here.
constexpr int kGuessSteps = 256;
struct GuessPoint {
  float base;
  float rise;
};
GuessPoint s_guess[kGuessSteps + 1];

// The tables are computed in long double and rounded to seven decimal places
// through an integer count of 1e-7 steps, so every entry is the double nearest
// to its seven-place decimal value and every zero is +0.0. The tests check
// that no true value lies near a rounding boundary, so the result does not
// depend on the last bits of the platform's libm.
double SevenPlaces(long double v) {
  const long long steps = std::llround(v * 1e7L);
  return static_cast<double>(steps) / 1e7;
}

// Only the first quadrant is evaluated; the rest follows by symmetry of the
// true values, which rounding keeps since no value lies on a rounding
// boundary. Tangents are the quotient of the unrounded long double values.
struct TableBuilder {
  TableBuilder() {
    const long double pi = 3.141592653589793238462643383279502884L;
    static long double sinQ[9001];
    for (int k = 0; k <= 9000; ++k) {
      sinQ[k] = std::sin(static_cast<long double>(k) * pi / 18000.0L);
    }
    sinQ[0] = 0.0L;
    sinQ[9000] = 1.0L;
    // sin and cos of k/100 degrees for any k in [0, 35999].
    auto trueSin = [&](int k) -> long double {
      if (k <= 9000) return sinQ[k];
      if (k <= 18000) return sinQ[18000 - k];
      if (k <= 27000) return -sinQ[k - 18000];
      return -sinQ[36000 - k];
    };
    auto trueCos = [&](int k) -> long double { return trueSin(k <= 27000 ? k + 9000 : k - 27000); };
    for (int k = 0; k < Math::TABLE_SIZE; ++k) {
      const long double sn = trueSin(k);
      const long double cs = trueCos(k);
      s_sin[k] = SevenPlaces(sn);
      s_cos[k] = SevenPlaces(cs);
      s_tan[k] = (k == 9000 || k == 27000) ? DBL_MAX : SevenPlaces(sn / cs);
    }
    // Exact at the axes whatever the library returns there.
    s_sin[0] = s_sin[18000] = 0.0;
    s_cos[9000] = s_cos[27000] = 0.0;
    s_tan[0] = s_tan[18000] = 0.0;
    for (int k = 0; k < Math::TABLE_SIZE; ++k) {
      s_cosSin[2 * k] = s_cos[k];
      s_cosSin[2 * k + 1] = s_sin[k];
    }
    const double hundredthsPerRadian = 18000.0 / 3.141592653589793;
    auto angle = [&](int i) { return std::atan(static_cast<double>(i) / kGuessSteps) * hundredthsPerRadian; };
    for (int i = 0; i <= kGuessSteps; ++i) {
      const double rise = i < kGuessSteps ? angle(i + 1) - angle(i) : 0.0;
      s_guess[i].base = static_cast<float>(angle(i) - i * rise);
      s_guess[i].rise = static_cast<float>(rise);
    }
  }
};

// First-quadrant index in [0, 9000] near the last entry not above ay / ax,
// for ay, ax >= 0 and ax > 0. The ratio of the smaller to the larger picks
// a point of the guess table; the steep half mirrors about 45 degrees
// (floor(9000 - v) is 8999 - floor(v) for v not whole). Written so that it
// compiles without branches: the octant is as random as the directions.
inline int QuadrantGuess(float ay, float ax) {
  const bool steep = ay > ax;
  const float lo = std::min(ay, ax);
  const float hi = std::max(ay, ax);
  const float u = lo / hi * kGuessSteps;
  const int i = static_cast<int>(u);
  const GuessPoint& p = s_guess[i];
  const int g = static_cast<int>(p.base + u * p.rise);
  const int flip = -static_cast<int>(steep);
  return (g ^ flip) + (flip & 9000);
}

// The entry AtanSearch finds for a needle of magnitude a (> 0, below
// DBL_MAX) over the range of the quadrant that the needle's sign and x's
// sign select, searched over the first quadrant's entries alone (72 KB, a
// quarter of the table, so fewer lines to miss in cache). The table is built symmetric:
// tan[18000 + k] == tan[k] and tan[18000 - k] == tan[36000 - k] == -tan[k];
// and IEEE division gives |y / x| == |y| / |x|. With j the last entry of
// [0, 8999] not above a, and s = j clamped to [1, 8998]:
//   x > 0, y > 0: the range is [1, 8998] and the answer s;
//   x < 0, y < 0: the same plus 18000;
//   x < 0, y > 0: the range is [9001, 17998]; the last k there with
//     -tan[18000 - k] <= -a is 18000 - m, m the first of [2, 8999] with
//     tan[m] >= a: s + 1, but s itself when tan[j] == a and j lies in
//     [2, 8998];
//   x > 0, y < 0: the same m, from 36000.
// The walk needs no bounds: tan[0] = 0 < a and tan[9000] = DBL_MAX > a.
// The quadrant is chosen by masks, and -(s + 1) is s ^ -1. A needle on an
// entry is rare: tested by a branch, the answer waits for no load when the
// guess is right and the branches are predicted.
inline int FoldedSearch(double a, bool negative, bool xNegative, int guess) {
  const double* const tan = s_tan;
  int j = guess;
  while (tan[j] > a) --j;
  while (tan[j + 1] <= a) ++j;
  const int neg = -static_cast<int>(negative);
  const int xNeg = -static_cast<int>(xNegative);
  const int base = (xNeg & Math::D180) | (~xNeg & neg & Math::D360);
  int angle = base + (Math::Clamp(j, 1, 8998) ^ neg);
  if (tan[j] == a && j >= 2 && j <= 8998) angle -= neg;
  return angle;
}

const TableBuilder s_builder;

}  // namespace

const double* const Math::_sinTable = s_sin;
const double* const Math::_cosTable = s_cos;
const double* const Math::_tanTable = s_tan;
const double* const Math::_cosSinTable = s_cosSin;

void ThrowRneOverflow() { throw std::overflow_error("value does not fit in a 32-bit integer"); }

int Math::Atan(int y, int x) {
  if (x == 0) {
    if (y == 0) return 0;
    return y > 0 ? D90 : D270;
  }
  if (y == 0) return x < 0 ? D180 : 0;
  const double needle = static_cast<double>(y) / static_cast<double>(x);
  const int guess = QuadrantGuess(std::fabs(static_cast<float>(y)), std::fabs(static_cast<float>(x)));
  // The quotient's sign from the signs of y and x, not from the division,
  // which then is not waited for until the search compares.
  return FoldedSearch(std::fabs(needle), (x ^ y) < 0, x < 0, guess);
}

int Math::AtanFolded(double needle, bool xNegative, int guess) {
  D2_REQUIRE(needle != 0 && !std::isnan(needle), "needle must be a number and not 0");
  // Every magnitude above tan[8999] has the same answer; capped, the walk
  // stays below tan[9000].
  const double a = std::fmin(std::fabs(needle), 1e300);
  return FoldedSearch(a, needle < 0, xNegative, Clamp(guess, 0, 9000));
}

int Math::AtanGuess(int y, int x) {
  if (x == 0) return Atan(y, x);
  // The first-quadrant guess floors the angle; mirrored, it floors again.
  const int g = QuadrantGuess(std::fabs(static_cast<float>(y)), std::fabs(static_cast<float>(x)));
  if (y >= 0) return x > 0 ? g : D180 - 1 - g;
  return x > 0 ? D360 - 1 - g : D180 + g;
}

int Math::AtanSearch(int min, int max, double needle, int guess) {
  D2_REQUIRE(min < max, "search range must not be empty");
  // The binary search over [min, max) answers the last entry not above the
  // needle, or min when there is none (the table rises strictly over each
  // quadrant's range). Walking from the guess to that entry gives the same
  // answer for any guess; a good guess makes the walk a step or two.
  int k = Clamp(guess, min, max - 1);
  while (k > min && _tanTable[k] > needle) --k;
  while (k + 1 < max && _tanTable[k + 1] <= needle) ++k;
  return k;
}

int Math::Acos(double d) { return BinarySearchDsc(0, 17999, d, _cosTable); }

int Math::BinarySearchAsc(int min, int max, double needle, const double* table) {
  D2_REQUIRE(min < max, "search range must not be empty");
  do {
    const int mid = (min + max) / 2;
    if (table[mid] == needle) return mid;
    if (needle < table[mid]) {
      max = mid;
    } else {
      min = mid;
    }
  } while (min + 1 != max);
  return min;
}

int Math::BinarySearchDsc(int min, int max, double needle, const double* table) {
  D2_REQUIRE(min < max, "search range must not be empty");
  do {
    const int mid = (min + max) / 2;
    if (table[mid] == needle) return mid;
    if (table[mid] < needle) {
      max = mid;
    } else {
      min = mid;
    }
  } while (min + 1 != max);
  return min;
}

int Math::WrapTo360(int degree) {
  int r = degree % D360;
  if (r < 0) r += D360;
  return r;
}

uint32_t Math::Adler32(std::span<const int> arr) {
  uint32_t a = 1;
  uint32_t b = 0;
  for (int v : arr) {
    a = (a + static_cast<uint32_t>(v)) % MOD_ADLER;
    b = (b + a) % MOD_ADLER;
  }
  return a | (b << 16);
}

}  // namespace d2
