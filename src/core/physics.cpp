#include "physics.h"

#include <algorithm>
#include <cstring>

#include "intersect.h"

namespace d2 {

thread_local std::vector<Unit*> Physics::_units;
thread_local Physics::IdSet Physics::_unitChecker;
// Null and zero until the first Insert on a thread, so Contains answers false for any id before
// then.
constinit thread_local const std::unique_ptr<uint64_t[]>* Physics::IdSet::t_pages = nullptr;
constinit thread_local size_t Physics::IdSet::t_pageCount = 0;
thread_local std::vector<Cell*> Physics::_lineCells;
thread_local std::vector<Cell*> Physics::_ovrCells;
thread_local Vector Physics::_v1;
thread_local Vector Physics::_v2;

void Physics::IdSet::Insert(int id) {
  D2_REQUIRE(id > 0, "unit ids are positive");
  // The high bits choose the page and the low 16 the bit: id 70000 falls in page 1 at bit 4464,
  // which is bit 48 of word 69.
  const size_t page = static_cast<size_t>(id) >> PAGE_BITS;
  if (page >= _pages.size()) {
    _pages.resize(page + 1);
    // Growing the table may move it, so the published pointer and count must be renewed here or
    // Contains would read freed memory.
    t_pages = _pages.data();
    t_pageCount = _pages.size();
  }
  if (!_pages[page]) {
    _pages[page] = std::make_unique<uint64_t[]>(PAGE_WORDS);
  }
  const uint32_t bit = static_cast<uint32_t>(id) & ((1u << PAGE_BITS) - 1);
  _pages[page][bit >> 6] |= uint64_t{1} << (bit & 63);
}

void Physics::IdSet::Erase(int id) {
  // Going through uint32_t turns a negative id into a page beyond any that Insert can make (-1
  // gives 65535, the highest positive id 32767), so erasing it does nothing.
  const size_t page = static_cast<size_t>(static_cast<uint32_t>(id)) >> PAGE_BITS;
  if (page >= _pages.size() || !_pages[page]) return;
  const uint32_t bit = static_cast<uint32_t>(id) & ((1u << PAGE_BITS) - 1);
  _pages[page][bit >> 6] &= ~(uint64_t{1} << (bit & 63));
}

void Physics::IdSet::Clear() {
  // The table keeps its size and address, so the published pointer stays valid.
  for (auto& page : _pages) {
    if (page) std::memset(page.get(), 0, PAGE_WORDS * sizeof(uint64_t));
  }
}

void Physics::Clear() {
  _units.clear();
  Unit::_anyDestroyed = false;
  _unitChecker.Clear();
  _lineCells.clear();
  _ovrCells.clear();
}

void Physics::Reserve(size_t bodies) {
  _units.reserve(bodies);
  Unit::_collided.reserve(256);
  Unit::_moved.reserve(256);
  // Room for every grid cell at once.
  constexpr size_t kCells = Grid::_arrX * Grid::_arrY;
  _lineCells.reserve(kCells);
  _ovrCells.reserve(kCells);
}

void Physics::AddChecker(int unitId) { _unitChecker.Insert(unitId); }
void Physics::RemoveChecker(int unitId) { _unitChecker.Erase(unitId); }

void Physics::Update() {
  // Index-based on purpose: a body must not register others during the walk,
  // and the debug check below catches one that does.
  const size_t count = _units.size();
  for (size_t i = 0; i < count; ++i) {
    Unit* unit = _units[i];
    if (!unit->_destroyed) unit->Update();
    D2_REQUIRE(_units.size() == count, "bodies must not be registered during the world step");
  }
  // Only Destroy marks a body destroyed, and it raises the flag; a body
  // destroyed by another's OnRemove below raises it again, for a pass next
  // frame that then finds it already dropped.
  if (!Unit::_anyDestroyed) return;
  Unit::_anyDestroyed = false;
  bool anyDestroyed = false;
  for (size_t i = count; i-- > 0;) {
    Unit* unit = _units[i];
    if (unit->_destroyed) {
      unit->OnRemove();
      anyDestroyed = true;
    }
  }
  // One stable compaction gives the same order as removing each destroyed
  // body in turn from the end.
  if (anyDestroyed) {
    _units.erase(std::remove_if(_units.begin(), _units.end(), [](const Unit* u) { return u->_destroyed; }),
                 _units.end());
  }
}

Unit* Physics::Linecast(const Vector& start, const Vector& end, int layerMask, Vector& collision) {
  const int dx = end._x - start._x;
  const int dy = end._y - start._y;
  Grid::GetCellList(start, end, _lineCells);
  for (Cell* cell : _lineCells) {
    for (Unit* u : cell->_units) {
      if ((layerMask & u->_layerMask) != 0 &&
          LiangBarsky::CheckIntersect(start, dx, dy, u->_aabb, collision)) {
        return u;
      }
    }
  }
  return nullptr;
}

Unit* Physics::Raycast(const Vector& pos, int rotation, int range, int layerMask, Vector& collision) {
  _v1.SetByRotation(rotation, range, pos);
  return Linecast(pos, _v1, layerMask, collision);
}

void Physics::FillAreaCells(const Vector& pos, int range) {
  // Opposite corners of the square around the circle; its corners reach past the radius, hence the
  // distance tests in the callers.
  _v1.Set(pos._x - range, pos._y - range);
  _v2.Set(pos._x + range, pos._y + range);
  Grid::GetCellRectList(_v1, _v2, _ovrCells);
}

void Physics::OverlapCirclePrecise(const Vector& pos, int radius, int layerMask, std::vector<Unit*>& ret) {
  ret.clear();
  FillAreaCells(pos, radius);
  const int radiusPow2 = Math::Pow2(radius);
  for (Cell* cell : _ovrCells) {
    for (Unit* u : cell->_units) {
      if ((layerMask & u->_layerMask) == 0) continue;
      if (pos.DistancePow2(u->_pos) <= radiusPow2) {
        // The centre is out of reach, so the point where the line towards it enters the box is
        // tested. With radius 100, a centre 120 away along x and a half width of 30, entry is at
        // 90 and the body counts. _v1 can be reused because the cells are already gathered.
        ret.push_back(u);
      } else if (LiangBarsky::CheckIntersect(pos, u->_pos._x - pos._x, u->_pos._y - pos._y, u->_aabb, _v1) &&
                 pos.DistancePow2(_v1) <= radiusPow2) {
        ret.push_back(u);
      }
    }
  }
}

void Physics::OverlapCircle(const Vector& pos, int radius, int layerMask, std::vector<Unit*>& ret) {
  ret.clear();
  FillAreaCells(pos, radius);
  const int radiusPow2 = Math::Pow2(radius);
  for (Cell* cell : _ovrCells) {
    for (Unit* u : cell->_units) {
      if ((layerMask & u->_layerMask) != 0 && pos.DistancePow2(u->_pos) <= radiusPow2) ret.push_back(u);
    }
  }
}

void Physics::OverlapDonut(const Vector& pos, int minRange, int maxRange, int layerMask,
                           std::vector<Unit*>& ret) {
  ret.clear();
  FillAreaCells(pos, maxRange);
  const int minPow2 = Math::Pow2(minRange);
  const int maxPow2 = Math::Pow2(maxRange);
  for (Cell* cell : _ovrCells) {
    for (Unit* u : cell->_units) {
      if ((layerMask & u->_layerMask) == 0) continue;
      const int d = pos.DistancePow2(u->_pos);
      // Both ends count: for ranges 3 to 5, an offset of (3, 4) gives 25 and is kept.
      if (minPow2 <= d && d <= maxPow2) {
        // Stored on the body as the sort key, and overwritten by the next donut query that accepts
        // it.
        u->_distancePow2 = d;
        ret.push_back(u);
      }
    }
  }
  // Ids are unique, so the order is total and an unstable sort is exact.
  std::sort(ret.begin(), ret.end(), [](const Unit* a, const Unit* b) { return Unit::CompareDistancePow2(a, b) < 0; });
}

}  // namespace d2
