#include "math.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace d2 {

namespace {

double s_sin[Math::TABLE_SIZE];
double s_cos[Math::TABLE_SIZE];
double s_tan[Math::TABLE_SIZE];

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
  }
};

const TableBuilder s_builder;

}  // namespace

const double* const Math::_sinTable = s_sin;
const double* const Math::_cosTable = s_cos;
const double* const Math::_tanTable = s_tan;

int RNE(double v) {
  const double r = std::nearbyint(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) {
    throw std::overflow_error("value does not fit in a 32-bit integer");
  }
  return static_cast<int>(r);
}

int RNE(float v) {
  const float r = std::nearbyint(v);
  if (!(r >= -2147483648.0f && r < 2147483648.0f)) {
    throw std::overflow_error("value does not fit in a 32-bit integer");
  }
  return static_cast<int>(r);
}

int Math::Atan(int y, int x) {
  if (x == 0) {
    if (y == 0) return 0;
    return y > 0 ? D90 : D270;
  }
  int lo;
  int hi;
  if (x < 0) {
    if (y == 0) return D180;
    if (y > 0) {
      lo = 9001;
      hi = 17999;
    } else {
      lo = 18001;
      hi = 26999;
    }
  } else {
    if (y == 0) return 0;
    if (y > 0) {
      lo = 1;
      hi = 8999;
    } else {
      lo = 27001;
      hi = 35999;
    }
  }
  const double needle = static_cast<double>(y) / static_cast<double>(x);
  return AtanSearch(lo, hi, needle, AtanGuess(y, x));
}

int Math::AtanGuess(int y, int x) {
  // The angle within the first octant from a polynomial good to about
  // 1e-5 radians, then mirrored into place.
  const double ax = std::fabs(static_cast<double>(x));
  const double ay = std::fabs(static_cast<double>(y));
  const bool steep = ay > ax;
  const double t = steep ? ax / ay : ay / ax;
  const double t2 = t * t;
  const double p =
      t * (0.99997726 +
           t2 * (-0.33262347 + t2 * (0.19354346 + t2 * (-0.11643287 + t2 * (0.05265332 + t2 * -0.01172120)))));
  double a = p * (18000.0 / 3.141592653589793);
  if (steep) a = 9000.0 - a;
  if (x < 0) a = 18000.0 - a;
  if (y < 0) a = 36000.0 - a;
  return static_cast<int>(a);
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
