/*
 * Solves both tests for the fraction of the segment at which it meets a box side or the other
 * segment, and accepts fractions from 0 to 1.
 */
#include "intersect.h"

#include <cfloat>

namespace d2 {

// The p and q arrays are locals rather than shared scratch storage: the
// result is the same and the test stays reentrant.
bool LiangBarsky::CheckIntersect(const Vector& start, int dx, int dy, const AABB& aabb,
                                 Vector& collision) {
  const int p[4] = {-dx, dx, -dy, dy};
  const int q[4] = {start._x - aabb._minX, aabb._maxX - start._x, start._y - aabb._minY,
                    aabb._maxY - start._y};
  float u1 = -FLT_MAX;
  float u2 = FLT_MAX;
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side: a negative q puts the whole segment outside it, and skipping avoids
    // dividing by zero.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const float t = static_cast<float>(q[i]) / static_cast<float>(p[i]);
    if (p[i] < 0 && t > u1) u1 = t;
    if (p[i] > 0 && t < u2) u2 = t;
  }
  // From (0, 0) with dx 100, dy 0 and a box of x 50..80, y -10..10, u1 is 0.5 and u2 0.8, so the
  // entry is (50, 0).
  if (u1 < 0 || u1 > u2 || u1 > 1) return false;
  collision._x = start._x + RNE(static_cast<float>(dx) * u1);
  collision._y = start._y + RNE(static_cast<float>(dy) * u1);
  return true;
}

bool LineSegments::CheckIntersect(const Vector& p0, const Vector& p1, const Vector& p2,
                                  const Vector& p3) {
  const Vector s1 = p1 - p0;
  const Vector s2 = p3 - p2;
  const int denom = WrapSub(WrapMul(s1._x, s2._y), WrapMul(s2._x, s1._y));
  if (denom == 0) return false;
  const Vector d = p0 - p2;
  const float fd = static_cast<float>(denom);
  // u is the fraction along p2-p3, v below the one along p0-p1.
  const float u = (static_cast<float>(WrapMul(d._y, s1._x)) -
                   static_cast<float>(s1._y) * static_cast<float>(d._x)) / fd;
  const float v = static_cast<float>(WrapSub(WrapMul(d._y, s2._x), WrapMul(d._x, s2._y))) / fd;
  return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

}  // namespace d2
