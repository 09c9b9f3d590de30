#include "grid.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

#include "lanes.h"
#include "unit.h"

namespace d2 {

namespace {

constexpr CellBox kNoBounds = Cell::kNoBounds;

}  // namespace

// Every cell's bounds as four arrays, column by column, with a border of
// empty cells around the grid and two more rows above it, so that the
// bounds of a cell's column of three neighbours load as four lanes.
struct CellBoundsTable {
  static constexpr int kRows = Grid::_arrY + 4;
  static constexpr int kColumns = Grid::_arrX + 2;
  static constexpr int kCount = kRows * kColumns;

  int32_t minX[kCount];
  int32_t minY[kCount];
  int32_t maxX[kCount];
  int32_t maxY[kCount];

  static int At(int x, int y) { return (x + 1) * kRows + (y + 1); }

  CellBoundsTable() {
    for (int i = 0; i < kCount; ++i) Set(i, kNoBounds);
  }
  void Set(int i, const CellBox& b) {
    minX[i] = b._minX;
    minY[i] = b._minY;
    maxX[i] = b._maxX;
    maxY[i] = b._maxY;
  }
  // Bits 0..2: whether box touches the bounds of (x, y - 1), (x, y) and
  // (x, y + 1).
  unsigned Column(const AABB& box, int x, int y) const {
    // Touching is not being apart on any side; strict comparisons are the
    // ones the vector units have.
    const int at = At(x, y - 1);
    const Lanes apart = (LoadLanes(minX + at) > Splat(box._maxX)) | (Splat(box._minX) > LoadLanes(maxX + at)) |
                        (LoadLanes(minY + at) > Splat(box._maxY)) | (Splat(box._minY) > LoadLanes(maxY + at));
    return ~LaneMask(apart) & 7;
  }
};

namespace {

// Allocated once per thread, column by column, and never replaced. Each
// cell's neighbourhood (the cell, then its neighbours in the contact order)
// is listed once here, since every move and push asks for it.
struct CellArray {
  static constexpr int kCount = Grid::_arrX * Grid::_arrY;

  CellBoundsTable table;
  Cell cells[kCount];
  Cell* around[kCount][9];
  int aroundCount[kCount];
  // The neighbourhood in a fixed layout for the touch mask: the cell, then
  // columns x-1..x+1 and in each rows y-1..y+1 without the cell itself;
  // null off the grid.
  const Cell* touch[kCount][9];

  static int IndexOf(int x, int y) { return x * Grid::_arrY + y; }

  CellArray() : CellArray(std::make_integer_sequence<int, kCount>()) {
    for (int x = 0; x < Grid::_arrX; ++x) {
      for (int y = 0; y < Grid::_arrY; ++y) {
        const int c = IndexOf(x, y);
        int n = 0;
        int t = 0;
        around[c][n++] = &cells[c];
        touch[c][t++] = &cells[c];
        for (int i = x - 1; i <= x + 1; ++i) {
          for (int j = y - 1; j <= y + 1; ++j) {
            if (i == x && j == y) continue;
            const bool on = i >= 0 && i < Grid::_arrX && j >= 0 && j < Grid::_arrY;
            touch[c][t++] = on ? &cells[IndexOf(i, j)] : nullptr;
            if (on) around[c][n++] = &cells[IndexOf(i, j)];
          }
        }
        aroundCount[c] = n;
      }
    }
  }

  void Around(int x, int y, std::vector<Cell*>& ret) const {
    const int c = IndexOf(x, y);
    ret.assign(around[c], around[c] + aroundCount[c]);
  }
  std::span<Cell* const> Around(int x, int y) const {
    const int c = IndexOf(x, y);
    return {around[c], static_cast<size_t>(aroundCount[c])};
  }

 private:
  // Cells cannot be copied, so each is made in place with its column, row
  // and place in the bounds table.
  template <int... I>
  explicit CellArray(std::integer_sequence<int, I...>)
      : cells{Cell(I / Grid::_arrY, I % Grid::_arrY, &table, CellBoundsTable::At(I / Grid::_arrY, I % Grid::_arrY))...} {}
};

// Each thread's cells live on the heap, made on the thread's first use and
// freed when it ends. Held directly in thread storage they would take a
// quarter of a megabyte of every thread's stack (the C library puts an
// executable's thread storage there), and a thread started with a small
// stack, such as the audio library's mixing thread, could not start at all.
constinit thread_local CellArray* t_cellArray = nullptr;

CellArray* NewCellArray() {
  thread_local std::unique_ptr<CellArray> owner;
  owner = std::make_unique<CellArray>();
  return owner.get();
}

}  // namespace

constinit thread_local Cell* Grid::t_cells = nullptr;

Cell* Grid::MakeCells() {
  if (t_cellArray == nullptr) {
    t_cellArray = NewCellArray();
    t_cells = t_cellArray->cells;
  }
  return t_cells;
}

namespace {

CellArray& Cells() {
  if (t_cellArray == nullptr) [[unlikely]] Grid::MakeCells();
  return *t_cellArray;
}

}  // namespace

namespace {

void GrowBox(CellBox& bounds, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
  bounds._minX = std::min(bounds._minX, minX);
  bounds._minY = std::min(bounds._minY, minY);
  bounds._maxX = std::max(bounds._maxX, maxX);
  bounds._maxY = std::max(bounds._maxY, maxY);
}

constexpr BoxQuad kEmptyQuad = {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
                                {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
                                {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
                                {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}};

template <typename T>
void EraseAt(std::vector<T>& v, size_t i) {
  v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace

CellBox Cell::Bounds() const {
  return {_table->minX[_at], _table->minY[_at], _table->maxX[_at], _table->maxY[_at]};
}

void Cell::SetBounds(const CellBox& b) { _table->Set(_at, b); }

void Cell::Grow(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
  CellBoundsTable& t = *_table;
  t.minX[_at] = std::min(t.minX[_at], minX);
  t.minY[_at] = std::min(t.minY[_at], minY);
  t.maxX[_at] = std::max(t.maxX[_at], maxX);
  t.maxY[_at] = std::max(t.maxY[_at], maxY);
}

CellBox Cell::BoxAt(size_t k) const {
  const BoxQuad& q = _boxes[k / 4];
  const size_t lane = k % 4;
  return {q._minX[lane], q._minY[lane], q._maxX[lane], q._maxY[lane]};
}

void Cell::SetBox(size_t k, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
  BoxQuad& q = _boxes[k / 4];
  const size_t lane = k % 4;
  q._minX[lane] = minX;
  q._minY[lane] = minY;
  q._maxX[lane] = maxX;
  q._maxY[lane] = maxY;
}

size_t Cell::SlotOf(Unit* unit) const {
  const size_t n = _ids.size();
  const size_t at = static_cast<size_t>(unit->_cellSlot);
  if (unit->_cellSlot >= 0 && at < n && _ids[at] == unit->_id) return at;
  // Not a member (it left or never joined): the answer is n. A member is
  // always found at its slot; the search keeps a stale slot from misleading.
  size_t i = 0;
  while (i < n && _ids[i] != unit->_id) ++i;
  if (i < n) unit->_cellSlot = static_cast<int32_t>(i);
  return i;
}

void Cell::Add(Unit* unit) {
  const size_t k = _units.size();
  unit->_cellSlot = static_cast<int32_t>(k);
  _units.push_back(unit);
  _ids.push_back(unit->_id);
  if (k % 4 == 0) _boxes.push_back(kEmptyQuad);
  const AABB& b = unit->_aabb;
  SetBox(k, b._minX, b._minY, b._maxX, b._maxY);
  Grow(b._minX, b._minY, b._maxX, b._maxY);
}

void Cell::Remove(Unit* unit) {
  const size_t i = SlotOf(unit);
  const size_t n = _units.size();
  if (i == n) return;
  const CellBox gone = BoxAt(i);
  EraseAt(_units, i);
  EraseAt(_ids, i);
  unit->_cellSlot = -1;
  for (size_t k = i; k + 1 < n; ++k) {
    const CellBox b = BoxAt(k + 1);
    SetBox(k, b._minX, b._minY, b._maxX, b._maxY);
    _units[k]->_cellSlot = static_cast<int32_t>(k);
  }
  if ((n - 1) % 4 == 0) {
    _boxes.pop_back();
  } else {
    const CellBox& e = kNoBounds;
    SetBox(n - 1, e._minX, e._minY, e._maxX, e._maxY);
  }
  // In a crowd, a box inside the bounds on every side leaves them as they
  // are (they still hold the others): there, making them anew costs more
  // than tighter bounds save. Otherwise they are made anew from the boxes;
  // empty lanes hold an inverted box, which leaves the bounds as they are.
  const CellBox b = Bounds();
  if (n > kCrowd && gone._minX > b._minX && gone._minY > b._minY && gone._maxX < b._maxX && gone._maxY < b._maxY) return;
  CellBox bounds = kNoBounds;
  for (const BoxQuad& q : _boxes) {
    for (size_t lane = 0; lane < 4; ++lane) GrowBox(bounds, q._minX[lane], q._minY[lane], q._maxX[lane], q._maxY[lane]);
  }
  SetBounds(bounds);
}

void Cell::Clear() {
  _units.clear();
  _boxes.clear();
  _ids.clear();
  SetBounds(kNoBounds);
}

void Cell::UpdateBox(Unit* unit) {
  const size_t i = SlotOf(unit);
  const AABB& b = unit->_aabb;
  SetBox(i, b._minX, b._minY, b._maxX, b._maxY);
  Grow(b._minX, b._minY, b._maxX, b._maxY);
}

Cell* Grid::CellAt(int x, int y) {
  D2_REQUIRE(x >= 0 && x < _arrX && y >= 0 && y < _arrY, "cell index off the grid");
  return &Cells().cells[CellArray::IndexOf(x, y)];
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

Grid::Touching Grid::TouchingAround(const Vector& pos, const AABB& box) {
  int x;
  int y;
  GetCellIdx(pos, x, y);
  const CellArray& a = Cells();
  const unsigned left = a.table.Column(box, x - 1, y);
  const unsigned middle = a.table.Column(box, x, y);
  const unsigned right = a.table.Column(box, x + 1, y);
  // The layout of CellArray::touch; cells off the grid have empty bounds.
  const unsigned mask = (middle >> 1 & 1) | left << 1 | (middle & 1) << 4 | (middle >> 2 & 1) << 5 | right << 6;
  return {mask, a.touch[CellArray::IndexOf(x, y)]};
}

void Grid::GetCellList(const Cell* cell, std::vector<Cell*>& ret) { Cells().Around(cell->_x, cell->_y, ret); }

void Grid::GetCellList(int x, int y, std::vector<Cell*>& ret) {
  for (int i = x - 1; i <= x + 1; ++i) {
    if (i < 0 || i >= _arrX) continue;
    for (int j = y - 1; j <= y + 1; ++j) {
      if (j < 0 || j >= _arrY || (i == x && j == y)) continue;
      ret.push_back(&Cells().cells[CellArray::IndexOf(i, j)]);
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
        ret.push_back(&Cells().cells[CellArray::IndexOf(i, j)]);
        if (j == ey) break;
      }
      if (i == ex) break;
    }
  } else {
    for (int j = sy;; j += stepY) {
      for (int i = sx;; i += stepX) {
        ret.push_back(&Cells().cells[CellArray::IndexOf(i, j)]);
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
      ret.push_back(&Cells().cells[CellArray::IndexOf(i, j)]);
    }
  }
}

void Cell::Reserve(size_t bodies) {
  _units.reserve(bodies);
  _ids.reserve(bodies);
  _boxes.reserve((bodies + 3) / 4);
}

void Grid::Reserve(size_t perCell) {
  for (Cell& cell : Cells().cells) cell.Reserve(perCell);
}

void Grid::Clear() {
  for (Cell& cell : Cells().cells) cell.Clear();
}

}  // namespace d2
