#pragma once
// A mutable two-component integer vector in hundredths.
//
// A vector has identity: bodies own their position vector and modules keep
// scratch vectors that the Set* operations overwrite, so per-frame code never
// creates vectors. Only the constructors, CreateByRotation and the two
// operators make new ones.

#include <string>

#include "math.h"

namespace d2 {

class Vector {
 public:
  int _x = 0;
  int _y = 0;

  Vector() = default;
  Vector(int x100, int y100) : _x(x100), _y(y100) {}
  Vector(const Vector& rhs) = default;
  Vector& operator=(const Vector& rhs) = default;

  // (RNE(magnitude * cos), RNE(magnitude * sin)), products in double.
  // rotation must be normalised.
  static Vector CreateByRotation(int rotation, int magnitude);
  static Vector CreateByRotation(int rotation, int magnitude, const Vector& pos);

  void SetByRotation(int rotation, int magnitude);
  // Receiver = pos + offset. x is written before pos.y is read, so pos may be
  // the receiver itself.
  void SetByRotation(int rotation, int magnitude, const Vector& pos);

  void Add(const Vector& rhs) {
    _x = WrapAdd(_x, rhs._x);
    _y = WrapAdd(_y, rhs._y);
  }
  void Set(const Vector& rhs) {
    _x = rhs._x;
    _y = rhs._y;
  }
  void Set(int x, int y) {
    _x = x;
    _y = y;
  }
  // Receiver = v1 - v2; returns the receiver.
  Vector& SetByDiff(const Vector& v1, const Vector& v2) {
    _x = WrapSub(v1._x, v2._x);
    _y = WrapSub(v1._y, v2._y);
    return *this;
  }

  // dx^2 + dy^2, wrapping at 32 bits (never reached inside the field).
  int DistancePow2(const Vector& rhs) const {
    const int dx = WrapSub(_x, rhs._x);
    const int dy = WrapSub(_y, rhs._y);
    return WrapAdd(WrapMul(dx, dx), WrapMul(dy, dy));
  }
  // The squared distance as a float, its float square root, then RNE.
  int Distance(const Vector& rhs) const;

  bool CheckInRangePow2(const Vector& rhs, int maxRangePow2) const {
    return DistancePow2(rhs) <= maxRangePow2;
  }
  bool CheckBetweenRangePow2(const Vector& rhs, int minRangePow2, int maxRangePow2) const {
    const int d = DistancePow2(rhs);
    return minRangePow2 <= d && d <= maxRangePow2;
  }

  // Inclusive on all four bounds.
  bool Between(const Vector& minPos, const Vector& maxPos) const {
    return minPos._x <= _x && _x <= maxPos._x && minPos._y <= _y && _y <= maxPos._y;
  }
  // Dot product strictly positive: the angle between the two is under 90 degrees.
  bool CheckBehind(const Vector& rhs) const {
    return WrapAdd(WrapMul(_x, rhs._x), WrapMul(_y, rhs._y)) > 0;
  }
  // Strictly positive cross term: rhs lies clockwise of the receiver.
  bool CheckLeft(const Vector& rhs) const {
    return WrapSub(WrapMul(_y, rhs._x), WrapMul(_x, rhs._y)) > 0;
  }
  bool Equal(const Vector& rhs) const { return _x == rhs._x && _y == rhs._y; }

  // "x,y" in decimal, no blanks.
  std::string ToString() const;

  friend Vector operator+(const Vector& a, const Vector& b) {
    return Vector(WrapAdd(a._x, b._x), WrapAdd(a._y, b._y));
  }
  friend Vector operator-(const Vector& a, const Vector& b) {
    return Vector(WrapSub(a._x, b._x), WrapSub(a._y, b._y));
  }
};

inline void Vector::SetByRotation(int rotation, int magnitude) {
  _x = RNE(static_cast<double>(magnitude) * Math::Cos(rotation));
  _y = RNE(static_cast<double>(magnitude) * Math::Sin(rotation));
}

inline void Vector::SetByRotation(int rotation, int magnitude, const Vector& pos) {
  _x = WrapAdd(pos._x, RNE(static_cast<double>(magnitude) * Math::Cos(rotation)));
  _y = WrapAdd(pos._y, RNE(static_cast<double>(magnitude) * Math::Sin(rotation)));
}

}  // namespace d2
