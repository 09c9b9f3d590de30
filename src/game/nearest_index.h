#pragma once
// Buckets over the battlefield of one side list's positions, for the
// nearest-enemy search.
//
// The answer is exactly the plain scan's: the smallest squared distance
// (computed in 32 bits as Vector::DistancePow2 does), and of equally near
// units the one earliest in the side list. The search visits rings of
// buckets outward from the query's bucket and stops once no unvisited bucket
// can hold anything as near. Squared distances cannot wrap while every
// coordinate lies within +-kSafe; when a position or the query lies outside
// that range the index answers "not usable" and the caller scans.
//
// Buckets chain side-list indices only; the search reads the positions from
// the caller's packed arrays. So a move within a bucket, by far the most
// common update, changes nothing here, and a unit leaving the list shifts
// the indices above it down by one in place. Each row of buckets keeps a
// bit mask of its non-empty buckets, so the search passes over empty ones
// and stops at the edge of the occupied ones. An index is kept up to date
// only while it is live: from a Rebuild until the next Clear.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace game {

// List index of the nearest of n > 0 positions (xs[i], ys[i]) to (x, y): the
// smallest squared distance in 32-bit wrapping arithmetic, as
// Vector::DistancePow2 computes it and compared as a signed value, and of
// equally near positions the first. One pass keeps the minimum of each block
// of positions; the first block holding the overall minimum is then searched
// again for its first position at that distance. On x86-64 processors with
// AVX2 the pass runs eight positions a step (integer arithmetic only, so the
// answer is the same on every path).
size_t ScanNearest(const int32_t* xs, const int32_t* ys, size_t n, int32_t x, int32_t y);
// The same search compiled for the baseline instruction set, whatever the
// processor; lets the tests hold the two paths against each other.
size_t ScanNearestBaseline(const int32_t* xs, const int32_t* ys, size_t n, int32_t x, int32_t y);
// Whether ScanNearest takes the AVX2 path on this processor.
bool ScanNearestUsesAvx2();

class NearestIndex {
 public:
  static constexpr int32_t kSafe = 16000;

  NearestIndex() { Clear(); }
  // Empties the index and stops keeping it.
  void Clear();
  bool Live() const { return _live; }
  // The unit at list index `index` (the next one: index == size so far) stands at (x, y).
  void Append(int32_t index, int32_t x, int32_t y);
  // The unit at list index `index` moved to (x, y). Costs a bucket lookup
  // and one comparison unless the unit crossed into another bucket.
  void Move(int32_t index, int32_t x, int32_t y);
  // The unit at list index `index` left the list; those after it move one
  // place down.
  void Remove(int32_t index);
  // Replaces the contents with the positions of a whole list and keeps it
  // from now on.
  void Rebuild(const int32_t* xs, const int32_t* ys, size_t n);
  // Room for a list of n units, so that building and keeping the index
  // allocates nothing in a battle's frames.
  void Reserve(size_t n);
  // Whether Find answers for the current positions and this query point.
  bool Usable(int32_t x, int32_t y) const;
  // List index of the nearest unit to (x, y); -1 for an empty list. Only
  // when Usable(x, y). xs and ys hold the list's current positions, the
  // ones this index was last told of.
  int32_t Find(const int32_t* xs, const int32_t* ys, int32_t x, int32_t y) const;

 private:
  static constexpr int32_t kBucket = 400;  // side of a bucket, hundredths
  static constexpr int32_t kMinX = -2600;
  static constexpr int32_t kMinY = -4000;
  static constexpr int32_t kColumns = (5200 + kBucket - 1) / kBucket;
  static constexpr int32_t kRows = (8000 + kBucket - 1) / kBucket;
  // A unit's code: its bucket, plus this bit while a coordinate lies beyond +-kSafe.
  static constexpr uint16_t kOutsideBit = 0x8000;
  static_assert(kColumns * kRows < kOutsideBit);
  static_assert(kColumns <= 32, "a row's occupied buckets are bits of a uint32_t");

  static int32_t Column(int32_t x);
  static int32_t Row(int32_t y);
  static uint16_t Code(int32_t x, int32_t y);
  void Recode(int32_t index, uint16_t code);
  void Link(int32_t index, int32_t bucket);
  void Unlink(int32_t index, int32_t bucket);

  // Each bucket's units form a chain of list indices through _next and
  // _prev (-1 ends it), in no particular order; a chain needs no storage
  // of its own, so a bucket filling up never allocates.
  int32_t _head[kColumns * kRows];
  uint32_t _occupied[kRows] = {};  // by row: a bit for each non-empty bucket
  std::vector<uint16_t> _code;     // by list index
  std::vector<int32_t> _next;      // by list index
  std::vector<int32_t> _prev;      // by list index
  int32_t _outside = 0;         // units with a coordinate beyond +-kSafe
  bool _live = false;
};

inline int32_t NearestIndex::Column(int32_t x) {
  // Clamping first keeps the division unsigned and by a constant.
  const int32_t c = std::clamp(x, kMinX, kMinX + kColumns * kBucket - 1) - kMinX;
  return static_cast<int32_t>(static_cast<uint32_t>(c) / kBucket);
}

inline int32_t NearestIndex::Row(int32_t y) {
  const int32_t r = std::clamp(y, kMinY, kMinY + kRows * kBucket - 1) - kMinY;
  return static_cast<int32_t>(static_cast<uint32_t>(r) / kBucket);
}

inline uint16_t NearestIndex::Code(int32_t x, int32_t y) {
  const bool outside = x < -kSafe || x > kSafe || y < -kSafe || y > kSafe;
  return static_cast<uint16_t>((Row(y) * kColumns + Column(x)) | (outside ? kOutsideBit : 0));
}

inline void NearestIndex::Move(int32_t index, int32_t x, int32_t y) {
  const uint16_t code = Code(x, y);
  if (code != _code[static_cast<size_t>(index)]) Recode(index, code);
}

}  // namespace game
