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
// Side-list indices move down when a unit leaves the list, so the index is
// rebuilt then; a position change moves one entry. An index is kept up to
// date only while it is live: from a Rebuild until the next Clear.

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

  // Empties the index and stops keeping it.
  void Clear();
  bool Live() const { return _live; }
  // The unit at list index `index` (the next one: index == Size()) stands at (x, y).
  void Append(int32_t index, int32_t x, int32_t y);
  // The unit at list index `index` moved to (x, y).
  void Move(int32_t index, int32_t x, int32_t y);
  // Replaces the contents with the positions of a whole list and keeps it
  // from now on.
  void Rebuild(const int32_t* xs, const int32_t* ys, size_t n);
  // Whether Find answers for the current positions and this query point.
  bool Usable(int32_t x, int32_t y) const;
  // List index of the nearest unit to (x, y); -1 for an empty list.
  // Only when Usable(x, y).
  int32_t Find(int32_t x, int32_t y) const;

 private:
  static constexpr int32_t kBucket = 400;  // side of a bucket, hundredths
  static constexpr int32_t kMinX = -2600;
  static constexpr int32_t kMinY = -4000;
  static constexpr int32_t kColumns = 13;  // 5200 / kBucket
  static constexpr int32_t kRows = 20;     // 8000 / kBucket

  struct Entry {
    int32_t x;
    int32_t y;
    int32_t index;
  };
  struct Where {
    int32_t bucket;
    int32_t slot;
  };

  static int32_t Column(int32_t x);
  static int32_t Row(int32_t y);
  static bool Outside(int32_t x, int32_t y) { return x < -kSafe || x > kSafe || y < -kSafe || y > kSafe; }
  void Insert(int32_t index, int32_t x, int32_t y);
  void Erase(int32_t index);

  std::vector<Entry> _buckets[kColumns * kRows];
  std::vector<Where> _where;  // by list index
  int32_t _outside = 0;       // units with a coordinate beyond +-kSafe
  bool _live = false;
};

}  // namespace game
