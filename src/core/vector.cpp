/*
 * Fills a fresh vector through SetByRotation and returns it by value; distance goes from integer
 * square to float root to rounding, so (0,0) to (300,400) runs 250000, 500.0, 500.
 */
#include "vector.h"

#include <cmath>

namespace d2 {

Vector Vector::CreateByRotation(int rotation, int magnitude) {
  Vector v;
  v.SetByRotation(rotation, magnitude);
  return v;
}

Vector Vector::CreateByRotation(int rotation, int magnitude, const Vector& pos) {
  Vector v;
  v.SetByRotation(rotation, magnitude, pos);
  return v;
}

int Vector::Distance(const Vector& rhs) const {
  const float d = static_cast<float>(DistancePow2(rhs));
  return RNE(std::sqrt(d));
}

std::string Vector::ToString() const { return std::to_string(_x) + "," + std::to_string(_y); }

}  // namespace d2
