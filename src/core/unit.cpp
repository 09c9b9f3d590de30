#include "unit.h"

#include <algorithm>

#include "physics.h"

namespace d2 {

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
  Grid::GetCellList(_pos, _cells);
  const int f = DIRECTION::GetRotationToFlag(_rotation);
  _collided.clear();
  _moved.clear();
  for (Cell* cell : _cells) {
    for (Unit* u : cell->_units) {
      if (u->_id == _id || !_aabb.CheckCollision(u->_aabb)) continue;
      if (_weight >= u->_weight) {
        _moved.push_back(u);
        continue;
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
    }
  }
  for (Unit* u : _moved) {
    u->ProcessOverlap();
    u->PostMove();
  }
}

void Unit::ProcessOverlap() {
  // The own box is not refreshed inside the loop: every test uses the box as
  // it was on entry, while the position follows each push.
  Grid::GetCellList(_pos, _cells);
  for (Cell* cell : _cells) {
    for (Unit* u : cell->_units) {
      if (u->_id == _id || !_aabb.CheckOverlap(u->_aabb)) continue;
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
    }
  }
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
  }
  OnPositionSettled();
}

void Unit::RemovePhysics() {
  if (!_physics) return;
  _cell->Remove(this);
  _physics = false;
  Physics::RemoveChecker(_id);
}

}  // namespace d2
