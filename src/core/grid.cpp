#include "grid.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "unit.h"

namespace d2 {

namespace {

// Allocated once per thread, column by column, and never replaced. Each
// cell's neighbourhood (the cell, then its neighbours in the contact order)
// is listed once here, since every move and push asks for it.
struct CellArray {
  Cell cells[Grid::_arrX][Grid::_arrY];
  Cell* around[Grid::_arrX][Grid::_arrY][9];
  int aroundCount[Grid::_arrX][Grid::_arrY];

  CellArray() {
    for (int x = 0; x < Grid::_arrX; ++x) {
      for (int y = 0; y < Grid::_arrY; ++y) {
        cells[x][y] = Cell(x, y);
      }
    }
    for (int x = 0; x < Grid::_arrX; ++x) {
      for (int y = 0; y < Grid::_arrY; ++y) {
        int n = 0;
        around[x][y][n++] = &cells[x][y];
        for (int i = x - 1; i <= x + 1; ++i) {
          if (i < 0 || i >= Grid::_arrX) continue;
          for (int j = y - 1; j <= y + 1; ++j) {
            if (j < 0 || j >= Grid::_arrY || (i == x && j == y)) continue;
            around[x][y][n++] = &cells[i][j];
          }
        }
        aroundCount[x][y] = n;
      }
    }
  }

  void Around(int x, int y, std::vector<Cell*>& ret) const {
    ret.assign(around[x][y], around[x][y] + aroundCount[x][y]);
  }
  std::span<Cell* const> Around(int x, int y) const {
    return {around[x][y], static_cast<size_t>(aroundCount[x][y])};
  }
};

// Each thread's cells live on the heap, made on the thread's first use and
// freed when it ends. Held directly in thread storage they would take a
// quarter of a megabyte of every thread's stack (the C library puts an
// executable's thread storage there), and a thread started with a small
// stack, such as the audio library's mixing thread, could not start at all.
constinit thread_local CellArray* t_cellArray = nullptr;

CellArray* MakeCells() {
  thread_local std::unique_ptr<CellArray> owner;
  owner = std::make_unique<CellArray>();
  return owner.get();
}

CellArray& Cells() {
  if (t_cellArray == nullptr) [[unlikely]] t_cellArray = MakeCells();
  return *t_cellArray;
}

}  // namespace

namespace {

void Grow(CellBox& bounds, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
  bounds._minX = std::min(bounds._minX, minX);
  bounds._minY = std::min(bounds._minY, minY);
  bounds._maxX = std::max(bounds._maxX, maxX);
  bounds._maxY = std::max(bounds._maxY, maxY);
}

template <typename T>
void EraseAt(std::vector<T>& v, size_t i) {
  v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace

void Cell::Add(Unit* unit) {
  unit->_cellSlot = static_cast<int32_t>(_units.size());
  _units.push_back(unit);
  const AABB& b = unit->_aabb;
  _minX.push_back(b._minX);
  _minY.push_back(b._minY);
  _maxX.push_back(b._maxX);
  _maxY.push_back(b._maxY);
  _ids.push_back(unit->_id);
  Grow(_bounds, b._minX, b._minY, b._maxX, b._maxY);
}

void Cell::Remove(const Unit* unit) {
  size_t i = static_cast<size_t>(unit->_cellSlot);
  if (unit->_cellSlot < 0 || i >= _units.size() || _ids[i] != unit->_id) {
    for (i = 0; i < _units.size() && _ids[i] != unit->_id; ++i) {
    }
    if (i == _units.size()) return;
  }
  EraseAt(_units, i);
  EraseAt(_minX, i);
  EraseAt(_minY, i);
  EraseAt(_maxX, i);
  EraseAt(_maxY, i);
  EraseAt(_ids, i);
  for (size_t k = i; k < _units.size(); ++k) _units[k]->_cellSlot = static_cast<int32_t>(k);
  _bounds = kNoBounds;
  for (size_t k = 0; k < _units.size(); ++k) Grow(_bounds, _minX[k], _minY[k], _maxX[k], _maxY[k]);
}

void Cell::Clear() {
  _units.clear();
  _minX.clear();
  _minY.clear();
  _maxX.clear();
  _maxY.clear();
  _ids.clear();
  _bounds = kNoBounds;
}

void Cell::UpdateBox(const Unit* unit) {
  const size_t i = static_cast<size_t>(unit->_cellSlot);
  const AABB& b = unit->_aabb;
  _minX[i] = b._minX;
  _minY[i] = b._minY;
  _maxX[i] = b._maxX;
  _maxY[i] = b._maxY;
  Grow(_bounds, b._minX, b._minY, b._maxX, b._maxY);
}

Cell* Grid::CellAt(int x, int y) {
  D2_REQUIRE(x >= 0 && x < _arrX && y >= 0 && y < _arrY, "cell index off the grid");
  return &Cells().cells[x][y];
}

void Grid::GetCellIdx(const Vector& vec, int& x, int& y) {
  x = Math::Clamp(WrapSub(vec._x, _minX) / Cell::_width, 0, _arrX - 1);
  y = Math::Clamp(WrapSub(vec._y, _minY) / Cell::_width, 0, _arrY - 1);
}

Cell* Grid::GetCell(const Vector& pos) {
  int x;
  int y;
  GetCellIdx(pos, x, y);
  return &Cells().cells[x][y];
}

void Grid::GetCellList(const Vector& pos, std::vector<Cell*>& ret) {
  int x;
  int y;
  GetCellIdx(pos, x, y);
  Cells().Around(x, y, ret);
}

std::span<Cell* const> Grid::Around(const Vector& pos) {
  int x;
  int y;
  GetCellIdx(pos, x, y);
  return Cells().Around(x, y);
}

void Grid::GetCellList(const Cell* cell, std::vector<Cell*>& ret) { Cells().Around(cell->_x, cell->_y, ret); }

void Grid::GetCellList(int x, int y, std::vector<Cell*>& ret) {
  for (int i = x - 1; i <= x + 1; ++i) {
    if (i < 0 || i >= _arrX) continue;
    for (int j = y - 1; j <= y + 1; ++j) {
      if (j < 0 || j >= _arrY || (i == x && j == y)) continue;
      ret.push_back(&Cells().cells[i][j]);
    }
  }
}

void Grid::GetCellList(const Vector& start, const Vector& end, std::vector<Cell*>& ret) {
  ret.clear();
  int sx;
  int sy;
  int ex;
  int ey;
  GetCellIdx(start, sx, sy);
  GetCellIdx(end, ex, ey);
  const int dx = ex - sx;
  const int dy = ey - sy;
  const int stepX = dx >= 0 ? 1 : -1;
  const int stepY = dy >= 0 ? 1 : -1;
  if (Math::Abs(dx) > Math::Abs(dy)) {
    for (int i = sx;; i += stepX) {
      for (int j = sy;; j += stepY) {
        ret.push_back(&Cells().cells[i][j]);
        if (j == ey) break;
      }
      if (i == ex) break;
    }
  } else {
    for (int j = sy;; j += stepY) {
      for (int i = sx;; i += stepX) {
        ret.push_back(&Cells().cells[i][j]);
        if (i == ex) break;
      }
      if (j == ey) break;
    }
  }
}

void Grid::GetCellRectList(const Vector& min, const Vector& max, std::vector<Cell*>& ret) {
  ret.clear();
  int x0;
  int y0;
  int x1;
  int y1;
  GetCellIdx(min, x0, y0);
  GetCellIdx(max, x1, y1);
  for (int i = x0; i <= x1; ++i) {
    for (int j = y0; j <= y1; ++j) {
      ret.push_back(&Cells().cells[i][j]);
    }
  }
}

void Grid::Clear() {
  for (auto& column : Cells().cells) {
    for (Cell& cell : column) cell.Clear();
  }
}

}  // namespace d2
