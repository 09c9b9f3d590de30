#include "unit.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "physics.h"

namespace d2 {

namespace {

// Boxes of a cell tested per block: one bit each in a 64-bit hit mask.
constexpr size_t kBlock = 64;

// Whether box b touches the cell bounds (inclusive: a strict overlap
// implies it, so this also filters for the strict test).
bool MayTouch(const AABB& b, const CellBox& bounds) {
  return b._maxX >= bounds._minX && b._minX <= bounds._maxX && b._maxY >= bounds._minY && b._minY <= bounds._maxY;
}

// Four lanes of 32-bit integers: the compilers' generic vectors, SSE2 on
// x86-64 and NEON on ARM. Comparisons give -1 in lanes where they hold.
using Lanes = int32_t __attribute__((vector_size(16)));

Lanes Load(const int32_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

Lanes Splat(int32_t v) { return Lanes{v, v, v, v}; }

// Hit mask of the boxes [i, i + n) of a cell against b, n <= kBlock: bit j
// set when box i + j overlaps (Strict: boxes that only touch do not) or
// collides (touching counts) with b, exactly as AABB::CheckOverlap and
// AABB::CheckCollision decide. Four boxes are tested at once; most groups
// of four have no hit and cost one test of the combined lanes.
template <bool Strict>
uint64_t HitMask(const AABB& b, const Cell& cell, size_t i, size_t n) {
  const int32_t* minX = cell._minX.data() + i;
  const int32_t* minY = cell._minY.data() + i;
  const int32_t* maxX = cell._maxX.data() + i;
  const int32_t* maxY = cell._maxY.data() + i;
  const Lanes bMinX = Splat(b._minX);
  const Lanes bMinY = Splat(b._minY);
  const Lanes bMaxX = Splat(b._maxX);
  const Lanes bMaxY = Splat(b._maxY);
  uint64_t mask = 0;
  size_t j = 0;
  for (; j + 4 <= n; j += 4) {
    Lanes hit;
    if constexpr (Strict) {
      hit = (bMaxX > Load(minX + j)) & (bMinX < Load(maxX + j)) & (bMaxY > Load(minY + j)) & (bMinY < Load(maxY + j));
    } else {
      hit = (bMaxX >= Load(minX + j)) & (bMinX <= Load(maxX + j)) & (bMaxY >= Load(minY + j)) &
            (bMinY <= Load(maxY + j));
    }
    if ((hit[0] | hit[1] | hit[2] | hit[3]) == 0) continue;
    const uint64_t bits = static_cast<uint64_t>(hit[0] & 1) | static_cast<uint64_t>(hit[1] & 1) << 1 |
                          static_cast<uint64_t>(hit[2] & 1) << 2 | static_cast<uint64_t>(hit[3] & 1) << 3;
    mask |= bits << j;
  }
  for (; j < n; ++j) {
    bool hit;
    if constexpr (Strict) {
      hit = (b._maxX > minX[j]) & (b._minX < maxX[j]) & (b._maxY > minY[j]) & (b._minY < maxY[j]);
    } else {
      hit = (b._maxX >= minX[j]) & (b._minX <= maxX[j]) & (b._maxY >= minY[j]) & (b._minY <= maxY[j]);
    }
    mask |= static_cast<uint64_t>(hit) << j;
  }
  return mask;
}

}  // namespace

namespace {

// The body whose contacts are being resolved by ProcessCollision: its
// position has moved on from its box, which stays as it was until its
// PostMove. Every other body in a cell stands at the centre of its box.
thread_local const Unit* t_mover = nullptr;

// A contact seen from the cell: the other body's position and half sizes,
// read from the cell's packed boxes (or from the mover itself).
struct Contact {
  Unit* unit;
  int x;
  int y;
  int halfWidth;
  int halfHeight;
};

inline __attribute__((always_inline)) Contact ContactAt(const Cell& cell, size_t k) {
  Unit* u = cell._units[k];
  if (u == t_mover) return {u, u->_pos._x, u->_pos._y, u->_width / 2, u->_height / 2};
  const int hw = (cell._maxX[k] - cell._minX[k]) / 2;
  const int hh = (cell._maxY[k] - cell._minY[k]) / 2;
  return {u, cell._minX[k] + hw, cell._minY[k] + hh, hw, hh};
}

}  // namespace

// Visits every other body of the neighbourhood whose box meets this body's
// box as it is on entry, in cell order and then in each cell's list order:
// the order in which a plain walk of the cells would meet them. The masks
// of a block are taken before its bodies are visited; visitors change this
// body's position and fill lists, never a box or a cell.
template <bool Strict, typename Visit>
void Unit::ForEachContact(Visit&& visit) const {
  for (Cell* cell : Grid::Around(_pos)) {
    if (!MayTouch(_aabb, cell->_bounds)) continue;
    const size_t n = cell->_units.size();
    for (size_t base = 0; base < n; base += kBlock) {
      uint64_t mask = HitMask<Strict>(_aabb, *cell, base, std::min(kBlock, n - base));
      while (mask != 0) {
        const size_t k = base + static_cast<size_t>(std::countr_zero(mask));
        mask &= mask - 1;
        if (cell->_ids[k] != _id) visit(ContactAt(*cell, k));
      }
    }
  }
}

thread_local std::vector<Unit*> Unit::_collided;
thread_local std::vector<Unit*> Unit::_moved;
thread_local std::vector<Cell*> Unit::_cells;

void Unit::Initialize(int id, int layerMask, const Vector& pos, int rotation, int width, int height,
                      bool physics) {
  _id = id;
  _layerMask = layerMask;
  _pos.Set(pos);
  _height = height;
  _rotation = rotation;
  _width = width;
  _physics = physics;
  if (physics) {
    _aabb.Init(width, height);
    SetAABB();
    ProcessInitOverlap();
    SetAABB();
    _cell = Grid::GetCell(_pos);
    _cell->Add(this);
    Physics::AddChecker(_id);
  } else {
    _cell = nullptr;
  }
  Physics::Add(this);
  _destroyed = false;
}

void Unit::ProcessInitOverlap() {
  // The neighbourhood is taken once, even if the body leaves its cell during
  // the passes.
  Grid::GetCellList(_pos, _cells);
  for (int pass = 0; pass < 5; ++pass) {
    _collided.clear();
    int flags = 0;
    for (Cell* cell : _cells) {
      for (Unit* u : cell->_units) {
        if (u->_id == _id || !_aabb.CheckOverlap(u->_aabb)) continue;
        const int dx = _pos._x - u->_pos._x;
        const int dy = _pos._y - u->_pos._y;
        if (Math::Abs(dy) > Math::Abs(dx)) {
          flags |= dy > 0 ? DIRECTION::DOWN : DIRECTION::UP;
        } else {
          flags |= dx > 0 ? DIRECTION::LEFT : DIRECTION::RIGHT;
        }
        _collided.push_back(u);
      }
    }
    if (flags == 0) break;

    // Obstacles on opposite sides: escape along the other axis towards the
    // centre line; three sides blocked: leave by the fourth.
    int t;
    switch (flags) {
      case 3: t = _pos._x > 0 ? DIRECTION::LEFT : DIRECTION::RIGHT; break;
      case 7: t = DIRECTION::RIGHT; break;
      case 11: t = DIRECTION::LEFT; break;
      case 12:
      case 15: t = _pos._y > 0 ? DIRECTION::DOWN : DIRECTION::UP; break;
      case 13: t = DIRECTION::DOWN; break;
      case 14: t = DIRECTION::UP; break;
      default: t = 0; break;
    }

    for (Unit* u : _collided) {
      const int hw = _width / 2 + u->_width / 2;
      const int hh = _height / 2 + u->_height / 2;
      switch (t) {
        case DIRECTION::UP: _pos._y = std::max(u->_pos._y + hh, _pos._y); break;
        case DIRECTION::DOWN: _pos._y = std::min(u->_pos._y - hh, _pos._y); break;
        case DIRECTION::LEFT: _pos._x = std::min(u->_pos._x - hw, _pos._x); break;
        case DIRECTION::RIGHT: _pos._x = std::max(u->_pos._x + hw, _pos._x); break;
        default: {
          const int dx = _pos._x - u->_pos._x;
          const int dy = _pos._y - u->_pos._y;
          if (Math::Abs(dy) > Math::Abs(dx)) {
            _pos._y = dy >= 1 ? std::max(u->_pos._y + hh, _pos._y) : std::min(u->_pos._y - hh, _pos._y);
          } else {
            _pos._x = dx >= 1 ? std::max(u->_pos._x + hw, _pos._x) : std::min(u->_pos._x - hw, _pos._x);
          }
          break;
        }
      }
    }
    SetAABB();
  }
}

void Unit::Move(const Vector& rhs) {
  D2_REQUIRE(_physics, "only physical bodies move with contacts");
  _pos.Add(rhs);
  ProcessCollision();
  PostMove();
}

void Unit::ProcessCollision() {
  // The box still stands where it was before this move.
  const Unit* outer = t_mover;
  t_mover = this;
  const int f = DIRECTION::GetRotationToFlag(_rotation);
  _collided.clear();
  _moved.clear();
  ForEachContact<false>([this, f](const Contact& c) {
    Unit* u = c.unit;
    if (_weight >= u->_weight) {
      _moved.push_back(u);
      return;
    }
    // A heavier body blocks: undo the penetration, never pull towards it.
    const int dx = _pos._x - c.x;
    const int dy = _pos._y - c.y;
    const int hw = _width / 2 + c.halfWidth;
    const int hh = _height / 2 + c.halfHeight;
    if (Math::Abs(dy) > Math::Abs(dx)) {
      if (dy >= 1) {
        _pos._y = std::max(c.y + hh, _pos._y);
        if (f & DIRECTION::DOWN) _collided.push_back(u);
      } else {
        _pos._y = std::min(c.y - hh, _pos._y);
        if (f & DIRECTION::UP) _collided.push_back(u);
      }
    } else {
      if (dx >= 1) {
        _pos._x = std::max(c.x + hw, _pos._x);
        if (f & DIRECTION::LEFT) _collided.push_back(u);
      } else {
        _pos._x = std::min(c.x - hw, _pos._x);
        if (f & DIRECTION::RIGHT) _collided.push_back(u);
      }
    }
  });
  for (Unit* u : _moved) {
    u->ProcessOverlap();
    u->PostMove();
  }
  t_mover = outer;
}

void Unit::ProcessOverlap() {
  // The own box is not refreshed inside the loop: every test uses the box as
  // it was on entry, while the position follows each push.
  ForEachContact<true>([this](const Contact& c) {
    const int dx = _pos._x - c.x;
    const int dy = _pos._y - c.y;
    const int hw = _width / 2 + c.halfWidth;
    const int hh = _height / 2 + c.halfHeight;
    if (Math::Abs(dy) > Math::Abs(dx)) {
      _pos._y = dy >= 1 ? c.y + hh : c.y - hh;
      _pos._x += dx > 0 ? SLIDE : -SLIDE;
    } else {
      _pos._x = dx >= 1 ? c.x + hw : c.x - hw;
      _pos._y += dy > 0 ? SLIDE : -SLIDE;
    }
  });
}

void Unit::PostMove() {
  D2_REQUIRE(_physics && _cell != nullptr, "only physical bodies settle into cells");
  _pos._x = Math::Clamp(_pos._x, Grid::_minX, Grid::_maxX);
  _pos._y = Math::Clamp(_pos._y, Grid::_minY, Grid::_maxY);
  SetAABB();
  Cell* cell = Grid::GetCell(_pos);
  if (cell != _cell) {
    _cell->Remove(this);
    _cell = cell;
    _cell->Add(this);
  } else {
    _cell->UpdateBox(this);
  }
  OnPositionSettled();
}

void Unit::RemovePhysics() {
  if (!_physics) return;
  _cell->Remove(this);
  _cell = nullptr;
  _physics = false;
  Physics::RemoveChecker(_id);
}

}  // namespace d2
