#pragma once
// The uniform grid over the battlefield, its cells and axis-aligned boxes.
//
// Every physical body is listed in exactly one cell, the one holding its
// centre. Contacts and queries visit cells in the orders given here and bodies
// in each cell's insertion order; both orders decide which body is found or
// pushed first, so they are part of the contract.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vector.h"

namespace d2 {

class Unit;
struct CellBoundsTable;

// Box bounds as a cell keeps them.
struct CellBox {
  int32_t _minX;
  int32_t _minY;
  int32_t _maxX;
  int32_t _maxY;
};

// The box bounds of four consecutive members of a cell, one lane each, in
// one cache line. Lanes past the last member hold an empty box (minimum
// INT32_MAX, maximum INT32_MIN) that no box on the field can touch, so a
// contact test runs over whole quads without a tail.
struct alignas(64) BoxQuad {
  int32_t _minX[4];
  int32_t _minY[4];
  int32_t _maxX[4];
  int32_t _maxY[4];
};

class Cell {
 public:
  static constexpr int _width = 200;

  int _x = 0;  // column 0..25
  int _y = 0;  // row 0..39
  std::vector<Unit*> _units;  // insertion order
  // Packed copies of each member's box bounds and id, in the same order, so
  // that contact tests scan a few cache lines instead of visiting bodies.
  // Member k's box is lane k % 4 of quad k / 4.
  std::vector<BoxQuad> _boxes;
  std::vector<int32_t> _ids;
  static constexpr CellBox kNoBounds = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

  Cell(int x, int y, CellBoundsTable* table, int at) : _x(x), _y(y), _table(table), _at(at) {}
  Cell(const Cell&) = delete;
  Cell& operator=(const Cell&) = delete;

  // A box holding every member's box: grown by each addition and box
  // change, made exact again by a removal (in a crowd, only by the removal
  // of a box reaching one of its edges); inverted (no box can touch it)
  // when the cell is empty. A contact test passes over a cell whose
  // bounds its box cannot touch. The grid keeps all cells' bounds side by
  // side, so those tests stay in a few cache lines.
  CellBox Bounds() const;
  // Member k's box.
  CellBox BoxAt(size_t k) const;

  // Appends the body with its current box.
  void Add(Unit* unit);
  // Removes the body (by id), keeping the others' order.
  void Remove(Unit* unit);
  void Clear();
  // The body's box changed while it stayed in this cell.
  void UpdateBox(Unit* unit);
  void Reserve(size_t bodies);

 private:
  // The body's index in the lists, or the lists' size when it is not a
  // member. A member's _cellSlot is always its index: Add sets it and
  // Remove renumbers the members after the one it takes out, so that the
  // contact walks can tell a body and the mover in a cell by slot without
  // reading ids.
  size_t SlotOf(Unit* unit) const;
  void SetBox(size_t k, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);
  void Grow(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);
  void SetBounds(const CellBox& b);

  // Past this many members, Remove keeps the bounds when the leaving box
  // lies inside them.
  static constexpr size_t kCrowd = 6;

  CellBoundsTable* _table = nullptr;
  int _at = 0;  // this cell's place in the table
};

class AABB {
 public:
  int _minX = 0;
  int _minY = 0;
  int _maxX = 0;
  int _maxY = 0;
  int _halfWidth = 0;
  int _halfHeight = 0;

  // Halves truncate: a width of 25 gives a box 24 wide.
  void Init(int width, int height) {
    _halfWidth = width / 2;
    _halfHeight = height / 2;
  }
  void Set(const Vector& pos) {
    _minX = pos._x - _halfWidth;
    _maxX = pos._x + _halfWidth;
    _minY = pos._y - _halfHeight;
    _maxY = pos._y + _halfHeight;
  }
  // Strict: boxes that only touch do not overlap.
  bool CheckOverlap(const AABB& rhs) const {
    return _maxX > rhs._minX && _minX < rhs._maxX && _maxY > rhs._minY && _minY < rhs._maxY;
  }
  // Inclusive: touching along an edge or at a corner collides.
  bool CheckCollision(const AABB& rhs) const {
    return _maxX >= rhs._minX && _minX <= rhs._maxX && _maxY >= rhs._minY && _minY <= rhs._maxY;
  }
};

class Grid {
 public:
  static constexpr int _minX = -2600;
  static constexpr int _minY = -4000;
  static constexpr int _maxX = 2600;
  static constexpr int _maxY = 4000;
  static constexpr int _width = 5200;
  static constexpr int _height = 8000;
  static constexpr int _arrX = 26;
  static constexpr int _arrY = 40;

  // The cell at [column, row]; both must be in range. Cells live as long as
  // the thread and are never replaced.
  static Cell* CellAt(int x, int y);

  // Column and row of a position; outside positions fall into border cells.
  static void GetCellIdx(const Vector& vec, int& x, int& y) {
    x = Math::Clamp(WrapSub(vec._x, _minX) / Cell::_width, 0, _arrX - 1);
    y = Math::Clamp(WrapSub(vec._y, _minY) / Cell::_width, 0, _arrY - 1);
  }
  // Asked on every settle, so inline: the cells are column by column.
  static Cell* GetCell(const Vector& pos) {
    int x;
    int y;
    GetCellIdx(pos, x, y);
    Cell* cells = t_cells;
    if (cells == nullptr) [[unlikely]] cells = MakeCells();
    return cells + (x * _arrY + y);
  }

  // The cell of pos and its neighbours, in the order GetCellList lists
  // them; valid for the life of the thread.
  static std::span<Cell* const> Around(const Vector& pos);

  // The cells of the neighbourhood of pos whose bounds box can touch
  // (inclusively), in the order Around lists them: bit i of mask stands
  // for cells[i], the cell of pos and then its neighbours column by column
  // (null off the grid, where the bit is never set). box need not lie in
  // the cell of pos.
  struct Touching {
    unsigned mask;
    const Cell* const* cells;
  };
  static Touching TouchingAround(const Vector& pos, const AABB& box);

  // Clears ret, then the cell of pos (or cell) and its neighbours.
  static void GetCellList(const Vector& pos, std::vector<Cell*>& ret);
  static void GetCellList(const Cell* cell, std::vector<Cell*>& ret);
  // Appends, without clearing, the neighbours of (x, y): columns x-1..x+1
  // outer, rows y-1..y+1 inner, skipping (x, y) and indices off the grid.
  static void GetCellList(int x, int y, std::vector<Cell*>& ret);
  // The whole rectangle spanned by the end cells of a segment, ordered
  // outward from the start cell along the axis of the larger cell difference.
  static void GetCellList(const Vector& start, const Vector& end, std::vector<Cell*>& ret);
  // Cells from the cell of min to the cell of max, columns outer, rows inner,
  // both ascending; empty when max lies left of or below min.
  static void GetCellRectList(const Vector& min, const Vector& max, std::vector<Cell*>& ret);

  // Empties every cell's body list (match start).
  static void Clear();
  // Room in every cell for perCell bodies, so that crowds up to that size
  // allocate nothing while they move.
  static void Reserve(size_t perCell);

  // Makes this thread's cells on its first use of the grid (a second call
  // does nothing) and returns the first of them.
  static Cell* MakeCells();

 private:
  static constinit thread_local Cell* t_cells;  // null until MakeCells
};

}  // namespace d2
