#pragma once
// The world of a match: every registered body in update order, the set of
// ids of bodies that are physically present, the per-frame step, and the
// line, ray and area queries the battle uses to find enemies.
//
// State is per thread (one battle per thread). No query allocates: results go
// into lists owned by the caller; the cell lists and vectors are reused. No
// query may be issued from inside another, and nothing may be registered or
// removed while the step walks the list.

#include <cstdint>
#include <memory>
#include <vector>

#include "unit.h"

namespace d2 {

class Physics {
 public:
  // Registration order, which is the update order of the battle.
  static thread_local std::vector<Unit*> _units;

  static void Clear();
  // Room in the world list and the query scratch for a battle of this many
  // bodies at once (flights included), so that it allocates nothing.
  static void Reserve(size_t bodies);
  static void Add(Unit* unit) { _units.push_back(unit); }
  // unitId must be positive.
  static void AddChecker(int unitId);
  static void RemoveChecker(int unitId);
  // Whether the body has physics and has not died. Asked by most units every
  // frame, so it reads the id set's pages inline.
  static bool Exist(int unitId) { return IdSet::Contains(unitId); }

  // Updates every body not yet destroyed, first to last, then drops the
  // destroyed ones (calling OnRemove) from last to first.
  static void Update();

  // The first matching body hit by the segment, in cell order and then list
  // order (not necessarily the nearest); collision receives the entry point.
  static Unit* Linecast(const Vector& start, const Vector& end, int layerMask, Vector& collision);
  static Unit* Raycast(const Vector& pos, int rotation, int range, int layerMask, Vector& collision);
  // Bodies whose centre, or the near edge of whose box, lies within radius.
  static void OverlapCirclePrecise(const Vector& pos, int radius, int layerMask, std::vector<Unit*>& ret);
  // Bodies whose centre lies within radius.
  static void OverlapCircle(const Vector& pos, int radius, int layerMask, std::vector<Unit*>& ret);
  // Bodies whose centre distance lies in [minRange, maxRange], nearest first,
  // equal distances by ascending id.
  static void OverlapDonut(const Vector& pos, int minRange, int maxRange, int layerMask,
                           std::vector<Unit*>& ret);

  // Angle from source to target; 0 when they coincide.
  static int LookRotation(const Vector& source, const Vector& target) {
    return Math::Atan(target._y - source._y, target._x - source._x);
  }

 private:
  // Membership of physically present ids: a bit per id in pages of 65536, so
  // Exist is a load and a mask. Pages are made as ids grow and zeroed, not
  // freed, by Clear.
  // The page table is also published as a plain pointer and count in
  // trivially destructible thread storage, which other files read without
  // the guarded access a thread-local object with a destructor takes.
  class IdSet {
   public:
    void Insert(int id);
    void Erase(int id);
    static bool Contains(int id);
    void Clear();

   private:
    static constexpr int PAGE_BITS = 16;
    static constexpr int PAGE_WORDS = (1 << PAGE_BITS) / 64;
    std::vector<std::unique_ptr<uint64_t[]>> _pages;

    static constinit thread_local const std::unique_ptr<uint64_t[]>* t_pages;
    static constinit thread_local size_t t_pageCount;
  };

  static thread_local IdSet _unitChecker;
  static thread_local std::vector<Cell*> _lineCells;
  static thread_local std::vector<Cell*> _ovrCells;
  static thread_local Vector _v1;
  static thread_local Vector _v2;

  static void FillAreaCells(const Vector& pos, int range);
};

inline bool Physics::IdSet::Contains(int id) {
  const size_t page = static_cast<size_t>(static_cast<uint32_t>(id)) >> PAGE_BITS;
  if (page >= t_pageCount) return false;
  const uint64_t* words = t_pages[page].get();
  if (words == nullptr) return false;
  const uint32_t bit = static_cast<uint32_t>(id) & ((1u << PAGE_BITS) - 1);
  return (words[bit >> 6] >> (bit & 63)) & 1;
}

}  // namespace d2
