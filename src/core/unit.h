#pragma once
// The physical body every simulated object derives from.
//
// A body owns its position, heading, size, weight, layer mask, box and grid
// cell membership, and implements the three contact rules that keep armies
// from passing through each other: separation of a body created on top of
// others, the response of a moving body to what it runs into, and the shove
// of lighter bodies out of the way. Candidates are visited in the fixed cell
// and list orders of the grid, so contacts resolve identically on every run.
//
// Bodies are pooled: the default constructor leaves fields at their defaults
// and Initialize sets everything a body relies on.

#include <vector>

#include "grid.h"

namespace d2 {

class Unit {
 public:
  int _id = 0;
  int _layerMask = 0;
  Vector _pos;
  int _width = 0;
  int _height = 0;
  int _rotation = 0;      // [0, 35999]
  int _distancePow2 = 0;  // written by the distance-sorted query
  bool _destroyed = false;
  bool _physics = false;
  int _weight = 0;  // contact priority, set by the subclass
  AABB _aabb;       // meaningful only for physical bodies
  int _cellSlot = -1;  // its index in its cell's lists, -1 in none (see Cell)

  // The heavier bodies that blocked the last Move on a side the heading
  // points to, in detection order; valid right after a Move only.
  static thread_local std::vector<Unit*> _collided;
  // The bodies pushed by the last Move, in detection order.
  static thread_local std::vector<Unit*> _moved;

  Unit() = default;
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;
  virtual ~Unit() = default;

  bool Equals(const Unit* rhs) const { return rhs != nullptr && rhs->_id == _id; }
  int GetHashCode() const { return _id; }
  // Called once, just before the world drops the destroyed body.
  virtual void OnRemove() {}
  // Called once per simulation frame while the body is not destroyed.
  virtual void Update() {}
  // Called at the end of every PostMove, when the position and box have
  // settled: the one place a physical body's position changes after its
  // creation.
  virtual void OnPositionSettled() {}

  // Registers the body with the world; a physical body gets a box, is
  // separated from the bodies it was created on, and joins its grid cell.
  // The position is not clamped to the field here.
  void Initialize(int id, int layerMask, const Vector& pos, int rotation, int width, int height,
                  bool physics);

  void SetAABB() { _aabb.Set(_pos); }
  // Moves by rhs with contact handling. Physical bodies only.
  void Move(const Vector& rhs);
  // Clamps to the field, refreshes the box and the grid cell.
  void PostMove();
  void AdjustPosition() {
    ProcessOverlap();
    PostMove();
  }

  void ProcessInitOverlap();
  void ProcessCollision();
  void ProcessOverlap();

  // _rotation += deg100, normalised once; |deg100| must be under 36000.
  void Rotate(int deg100) { Rotate(_rotation, deg100); }
  static void Rotate(int& rotation, int deg100);

  // Leaves the grid and the world's id set; a second call does nothing.
  void RemovePhysics();
  void Destroy() {
    _destroyed = true;
    _anyDestroyed = true;
  }
  // Set by Destroy, cleared by the world step when it drops the destroyed
  // bodies, so that a frame in which none was destroyed skips that pass.
  static constinit thread_local bool _anyDestroyed;

  // Ascending distance, then ascending id.
  static int CompareDistancePow2(const Unit* x, const Unit* y);

  Cell* getCell() const { return _cell; }

 private:
  static constexpr int SLIDE = 2;
  static thread_local std::vector<Cell*> _cells;

  template <bool Strict, typename Visit>
  void ForEachContact(Visit&& visit) const;

  Cell* _cell = nullptr;
};

inline void Unit::Rotate(int& rotation, int deg100) {
  D2_REQUIRE(deg100 > -36000 && deg100 < 36000, "turn must be under a full circle");
  rotation += deg100;
  if (rotation < 0) {
    rotation += 36000;
  } else if (rotation >= 36000) {
    rotation -= 36000;
  }
}

inline int Unit::CompareDistancePow2(const Unit* x, const Unit* y) {
  if (x->_distancePow2 != y->_distancePow2) return x->_distancePow2 - y->_distancePow2;
  return x->_id - y->_id;
}

}  // namespace d2
