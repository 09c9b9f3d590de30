#include "unit.h"

#include <algorithm>
#include <bit>
#include <cstdint>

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

// Hit mask of boxes[0, n) against b, n <= kBlock: bit j set when box j
// overlaps (Strict: boxes that only touch do not) or collides (touching
// counts) with b, as AABB::CheckOverlap and AABB::CheckCollision decide.
template <bool Strict>
uint64_t HitMask(const AABB& b, const CellBox* boxes, size_t n) {
  uint64_t mask = 0;
  for (size_t j = 0; j < n; ++j) {
    const CellBox& o = boxes[j];
    bool hit;
    if constexpr (Strict) {
      hit = (b._maxX > o._minX) & (b._minX < o._maxX) & (b._maxY > o._minY) & (b._minY < o._maxY);
    } else {
      hit = (b._maxX >= o._minX) & (b._minX <= o._maxX) & (b._maxY >= o._minY) & (b._minY <= o._maxY);
    }
    mask |= static_cast<uint64_t>(hit) << j;
  }
  return mask;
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
    const CellBox* boxes = cell->_boxes.data();
    Unit* const* units = cell->_units.data();
    const size_t n = cell->_boxes.size();
    for (size_t base = 0; base < n; base += kBlock) {
      uint64_t mask = HitMask<Strict>(_aabb, boxes + base, std::min(kBlock, n - base));
      while (mask != 0) {
        Unit* u = units[base + static_cast<size_t>(std::countr_zero(mask))];
        mask &= mask - 1;
        if (u->_id != _id) visit(u);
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
  const int f = DIRECTION::GetRotationToFlag(_rotation);
  _collided.clear();
  _moved.clear();
  ForEachContact<false>([this, f](Unit* u) {
      if (_weight >= u->_weight) {
        _moved.push_back(u);
        return;
      }
      // A heavier body blocks: undo the penetration, never pull towards it.
      const int dx = _pos._x - u->_pos._x;
      const int dy = _pos._y - u->_pos._y;
      const int hw = _width / 2 + u->_width / 2;
      const int hh = _height / 2 + u->_height / 2;
      if (Math::Abs(dy) > Math::Abs(dx)) {
        if (dy >= 1) {
          _pos._y = std::max(u->_pos._y + hh, _pos._y);
          if (f & DIRECTION::DOWN) _collided.push_back(u);
        } else {
          _pos._y = std::min(u->_pos._y - hh, _pos._y);
          if (f & DIRECTION::UP) _collided.push_back(u);
        }
      } else {
        if (dx >= 1) {
          _pos._x = std::max(u->_pos._x + hw, _pos._x);
          if (f & DIRECTION::LEFT) _collided.push_back(u);
        } else {
          _pos._x = std::min(u->_pos._x - hw, _pos._x);
          if (f & DIRECTION::RIGHT) _collided.push_back(u);
        }
      }
  });
  for (Unit* u : _moved) {
    u->ProcessOverlap();
    u->PostMove();
  }
}

void Unit::ProcessOverlap() {
  // The own box is not refreshed inside the loop: every test uses the box as
  // it was on entry, while the position follows each push.
  ForEachContact<true>([this](Unit* u) {
      const int dx = _pos._x - u->_pos._x;
      const int dy = _pos._y - u->_pos._y;
      const int hw = _width / 2 + u->_width / 2;
      const int hh = _height / 2 + u->_height / 2;
      if (Math::Abs(dy) > Math::Abs(dx)) {
        _pos._y = dy >= 1 ? u->_pos._y + hh : u->_pos._y - hh;
        _pos._x += dx > 0 ? SLIDE : -SLIDE;
      } else {
        _pos._x = dx >= 1 ? u->_pos._x + hw : u->_pos._x - hw;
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
