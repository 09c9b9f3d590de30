#include "unit.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "lanes.h"
#include "physics.h"

namespace d2 {

namespace {

// a + b when add holds, else a - b; wrapping, and without a branch.
inline int AddOrSubtract(int a, int b, bool add) {
  const uint32_t negate = 0u - static_cast<uint32_t>(!add);
  return static_cast<int>(static_cast<uint32_t>(a) + ((static_cast<uint32_t>(b) ^ negate) - negate));
}

// a when pick holds, else b; without a branch.
inline int Pick(bool pick, int a, int b) {
  const uint32_t m = 0u - static_cast<uint32_t>(pick);
  return static_cast<int>(static_cast<uint32_t>(b) ^ ((static_cast<uint32_t>(a) ^ static_cast<uint32_t>(b)) & m));
}

// A box splatted over the lanes.
struct BoxLanes {
  Lanes minX;
  Lanes minY;
  Lanes maxX;
  Lanes maxY;
  explicit BoxLanes(const AABB& b)
      : minX(Splat(b._minX)), minY(Splat(b._minY)), maxX(Splat(b._maxX)), maxY(Splat(b._maxY)) {}
};

// Bit j set when lane j of the quad overlaps (Strict: boxes that only touch
// do not) or collides (touching counts) with b, exactly as
// AABB::CheckOverlap and AABB::CheckCollision decide. Empty lanes never
// hold.
template <bool Strict>
unsigned QuadMask(const BoxLanes& b, const BoxQuad& q) {
  if constexpr (Strict) {
    return LaneMask((b.maxX > LoadLanes(q._minX)) & (b.minX < LoadLanes(q._maxX)) & (b.maxY > LoadLanes(q._minY)) &
                    (b.minY < LoadLanes(q._maxY)));
  } else {
    // Touching is not being apart on any side; strict comparisons are the
    // ones the vector units have.
    const Lanes apart = (LoadLanes(q._minX) > b.maxX) | (b.minX > LoadLanes(q._maxX)) | (LoadLanes(q._minY) > b.maxY) |
                        (b.minY > LoadLanes(q._maxY));
    return ~LaneMask(apart) & 15;
  }
}

// The body whose contacts are being resolved by ProcessCollision: its
// position has moved on from its box, which stays as it was until its
// PostMove. Every other body in a cell stands at the centre of its box.
thread_local const Unit* t_mover = nullptr;

// A contact seen from the cell: the other body's position and half sizes,
// read from the cell's packed boxes (or from the mover itself).
struct Contact {
  const Cell* cell;
  size_t slot;
  int x;
  int y;
  int halfWidth;
  int halfHeight;

  Unit* unit() const { return cell->_units[slot]; }
};

// The mover as the walks see it: read once per walk, not once per hit.
// Its cell and slot tell it apart from the cell's other members (null
// outside a collision).
struct Mover {
  const Unit* unit;
  const Cell* cell;
  size_t slot;
};

inline __attribute__((always_inline)) Contact ContactAt(const Cell& cell, const BoxQuad* quads, size_t k,
                                                         bool isMover, const Mover& mover) {
  if (isMover) {
    const Unit* u = mover.unit;
    return {&cell, k, u->_pos._x, u->_pos._y, u->_width / 2, u->_height / 2};
  }
  // A member's box is never inverted, so its sides are differences of at
  // least zero and halve with a shift.
  const BoxQuad& q = quads[k / 4];
  const size_t lane = k % 4;
  const int hw = static_cast<int>((static_cast<uint32_t>(q._maxX[lane]) - static_cast<uint32_t>(q._minX[lane])) >> 1);
  const int hh = static_cast<int>((static_cast<uint32_t>(q._maxY[lane]) - static_cast<uint32_t>(q._minY[lane])) >> 1);
  return {&cell, k, q._minX[lane] + hw, q._minY[lane] + hh, hw, hh};
}

}  // namespace

// Visits every other body of the neighbourhood whose box meets this body's
// box as it is on entry, in cell order and then in each cell's list order:
// the order in which a plain walk of the cells would meet them. Visitors
// change this body's position and fill lists, never a box or a cell, so
// the hits of a quad can be taken before its bodies are visited, and the
// lists' addresses are read once per cell.
template <bool Strict, typename Visit>
void Unit::ForEachContact(Visit&& visit) const {
  const Grid::Touching touching = Grid::TouchingAround(_pos, _aabb);
  const BoxLanes box(_aabb);
  // This body is lane selfSlot % 4 of quad selfSlot / 4 of its own cell
  // (slots are exact, see Cell), so its lane is masked out there instead
  // of each hit's id being compared.
  const Cell* const selfCell = _cell;
  const size_t selfSlot = static_cast<size_t>(_cellSlot);
  const Mover mover = t_mover != nullptr ? Mover{t_mover, t_mover->_cell, static_cast<size_t>(t_mover->_cellSlot)}
                                         : Mover{nullptr, nullptr, 0};
  for (unsigned cells = touching.mask; cells != 0; cells &= cells - 1) {
    const Cell& cell = *touching.cells[std::countr_zero(cells)];
    const BoxQuad* quads = cell._boxes.data();
    const size_t count = cell._boxes.size();
    const size_t selfQuad = &cell == selfCell ? selfSlot / 4 : SIZE_MAX;
    const size_t moverSlot = &cell == mover.cell ? mover.slot : SIZE_MAX;
    for (size_t g = 0; g < count; ++g) {
      unsigned mask = QuadMask<Strict>(box, quads[g]);
      if (g == selfQuad) mask &= ~(1u << (selfSlot % 4));
      while (mask != 0) {
        const size_t k = g * 4 + static_cast<size_t>(std::countr_zero(mask));
        mask &= mask - 1;
        D2_REQUIRE(cell._ids[k] != _id, "a body's slot in its cell is exact");
        D2_REQUIRE((k == moverSlot) == (mover.unit != nullptr && cell._ids[k] == mover.unit->_id),
                   "the mover's slot in its cell is exact");
        visit(ContactAt(cell, quads, k, k == moverSlot, mover));
      }
    }
  }
}

constinit thread_local bool Unit::_anyDestroyed = false;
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
    D2_REQUIRE(width >= 0 && height >= 0, "a physical body's box is never inverted");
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
    Unit* u = c.unit();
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
  // it was on entry, while the position follows each push. The position is
  // kept in locals meanwhile (nothing reads this body's position during the
  // walk: it skips itself).
  //
  // Pushed along y (the larger offset), the body stands the two half
  // heights beyond the other's centre on its own side and slides SLIDE
  // along x away from it; pushed along x, the other way round. Both moves
  // on an axis point the same way (an offset of at least 1 is one over 0),
  // so each axis is a base (own or other's coordinate) plus a signed step,
  // both picked without a branch and added with wrapping arithmetic.
  int x = _pos._x;
  int y = _pos._y;
  const int halfWidth = _width / 2;
  const int halfHeight = _height / 2;
  ForEachContact<true>([&](const Contact& c) {
    const int dx = x - c.x;
    const int dy = y - c.y;
    const bool vertical = Math::Abs(dy) > Math::Abs(dx);
    const int stepX = Pick(vertical, SLIDE, halfWidth + c.halfWidth);
    const int stepY = Pick(vertical, halfHeight + c.halfHeight, SLIDE);
    x = AddOrSubtract(Pick(vertical, x, c.x), stepX, dx > 0);
    y = AddOrSubtract(Pick(vertical, c.y, y), stepY, dy > 0);
  });
  _pos._x = x;
  _pos._y = y;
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
