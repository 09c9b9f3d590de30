#include "game/nearest_index.h"

#include <algorithm>

// The AVX2 path needs the GCC/Clang target attribute and the processor
// check, which only x86-64 ELF builds have (the browser build has neither).
#if defined(__x86_64__) && defined(__ELF__) && !defined(__EMSCRIPTEN__) && (defined(__GNUC__) || defined(__clang__))
#define BS_NEAREST_AVX2 1
#else
#define BS_NEAREST_AVX2 0
#endif

namespace game {

namespace {

// Positions per block of the scan: the pass compares one block minimum per
// this many positions, and the winning block is searched again.
constexpr size_t kScanBlock = 64;

// The scan's body, compiled once per instruction set by the functions that
// inline it; the compiler vectorises the block loops.
__attribute__((always_inline)) inline size_t ScanBody(const int32_t* xs, const int32_t* ys, size_t n, int32_t x,
                                                      int32_t y) {
  const uint32_t ux = static_cast<uint32_t>(x);
  const uint32_t uy = static_cast<uint32_t>(y);
  const auto blockMin = [&](size_t from, size_t count) {
    int32_t m = INT32_MAX;
    for (size_t i = from; i < from + count; ++i) {
      const uint32_t dx = static_cast<uint32_t>(xs[i]) - ux;
      const uint32_t dy = static_cast<uint32_t>(ys[i]) - uy;
      m = std::min(m, static_cast<int32_t>(dx * dx + dy * dy));
    }
    return m;
  };
  int32_t best = INT32_MAX;
  size_t bestBlock = 0;
  size_t start = 0;
  for (; start + kScanBlock <= n; start += kScanBlock) {
    const int32_t m = blockMin(start, kScanBlock);
    if (m < best) {
      best = m;
      bestBlock = start;
    }
  }
  if (start < n) {
    const int32_t m = blockMin(start, n - start);
    if (m < best) {
      best = m;
      bestBlock = start;
    }
  }
  // Distances of the winning block, then the first at the minimum (it is
  // there: the block's minimum is best, or every distance is INT32_MAX).
  int32_t d[kScanBlock];
  const size_t count = std::min(kScanBlock, n - bestBlock);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t dx = static_cast<uint32_t>(xs[bestBlock + i]) - ux;
    const uint32_t dy = static_cast<uint32_t>(ys[bestBlock + i]) - uy;
    d[i] = static_cast<int32_t>(dx * dx + dy * dy);
  }
  size_t i = 0;
  while (d[i] != best) ++i;
  return bestBlock + i;
}

// Squared distance from q to the interval [lo, hi] along one axis; lo may
// be INT64_MIN and hi INT64_MAX for border buckets, which reach beyond the
// field.
int64_t Gap(int64_t q, int64_t lo, int64_t hi) {
  if (q < lo) return lo - q;
  if (q > hi) return q - hi;
  return 0;
}

constexpr int64_t kFar = INT64_MAX / 4;

#if BS_NEAREST_AVX2
__attribute__((target("avx2"))) size_t ScanNearestAvx2(const int32_t* xs, const int32_t* ys, size_t n, int32_t x,
                                                       int32_t y) {
  return ScanBody(xs, ys, n, x, y);
}
#endif

}  // namespace

size_t ScanNearestBaseline(const int32_t* xs, const int32_t* ys, size_t n, int32_t x, int32_t y) {
  return ScanBody(xs, ys, n, x, y);
}

bool ScanNearestUsesAvx2() {
#if BS_NEAREST_AVX2
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return avx2;
#else
  return false;
#endif
}

size_t ScanNearest(const int32_t* xs, const int32_t* ys, size_t n, int32_t x, int32_t y) {
#if BS_NEAREST_AVX2
  if (ScanNearestUsesAvx2()) return ScanNearestAvx2(xs, ys, n, x, y);
#endif
  return ScanBody(xs, ys, n, x, y);
}

int32_t NearestIndex::Column(int32_t x) {
  const int64_t c = (static_cast<int64_t>(x) - kMinX) / kBucket;
  return static_cast<int32_t>(std::clamp<int64_t>(c, 0, kColumns - 1));
}

int32_t NearestIndex::Row(int32_t y) {
  const int64_t r = (static_cast<int64_t>(y) - kMinY) / kBucket;
  return static_cast<int32_t>(std::clamp<int64_t>(r, 0, kRows - 1));
}

void NearestIndex::Clear() {
  for (auto& bucket : _buckets) bucket.clear();
  _where.clear();
  _outside = 0;
  _live = false;
}

void NearestIndex::Insert(int32_t index, int32_t x, int32_t y) {
  const int32_t b = Row(y) * kColumns + Column(x);
  auto& bucket = _buckets[b];
  _where[static_cast<size_t>(index)] = {b, static_cast<int32_t>(bucket.size())};
  bucket.push_back({x, y, index});
  if (Outside(x, y)) ++_outside;
}

void NearestIndex::Erase(int32_t index) {
  const Where w = _where[static_cast<size_t>(index)];
  auto& bucket = _buckets[w.bucket];
  const Entry& e = bucket[static_cast<size_t>(w.slot)];
  if (Outside(e.x, e.y)) --_outside;
  // Order inside a bucket does not matter: ties go by list index.
  bucket[static_cast<size_t>(w.slot)] = bucket.back();
  _where[static_cast<size_t>(bucket.back().index)].slot = w.slot;
  bucket.pop_back();
}

void NearestIndex::Append(int32_t index, int32_t x, int32_t y) {
  _where.resize(static_cast<size_t>(index) + 1);
  Insert(index, x, y);
}

void NearestIndex::Move(int32_t index, int32_t x, int32_t y) {
  const Where w = _where[static_cast<size_t>(index)];
  const int32_t b = Row(y) * kColumns + Column(x);
  Entry& e = _buckets[w.bucket][static_cast<size_t>(w.slot)];
  if (b == w.bucket) {
    _outside += static_cast<int32_t>(Outside(x, y)) - static_cast<int32_t>(Outside(e.x, e.y));
    e.x = x;
    e.y = y;
    return;
  }
  Erase(index);
  Insert(index, x, y);
}

void NearestIndex::Rebuild(const int32_t* xs, const int32_t* ys, size_t n) {
  for (auto& bucket : _buckets) bucket.clear();
  _where.resize(n);
  _outside = 0;
  _live = true;
  for (size_t i = 0; i < n; ++i) Insert(static_cast<int32_t>(i), xs[i], ys[i]);
}

bool NearestIndex::Usable(int32_t x, int32_t y) const { return _outside == 0 && !Outside(x, y); }

int32_t NearestIndex::Find(int32_t x, int32_t y) const {
  if (_where.empty()) return -1;
  const int32_t qc = Column(x);
  const int32_t qr = Row(y);
  // World extent of a bucket column or row; border ones reach out forever.
  const auto lowEdge = [](int32_t i, int32_t min) -> int64_t {
    return i == 0 ? -kFar : static_cast<int64_t>(min) + static_cast<int64_t>(i) * kBucket;
  };
  const auto highEdge = [](int32_t i, int32_t count, int32_t min) -> int64_t {
    return i == count - 1 ? kFar : static_cast<int64_t>(min) + static_cast<int64_t>(i + 1) * kBucket - 1;
  };
  int32_t best = INT32_MAX;
  int32_t bestIndex = -1;
  const uint32_t ux = static_cast<uint32_t>(x);
  const uint32_t uy = static_cast<uint32_t>(y);
  const auto scanBucket = [&](int32_t c, int32_t r) {
    const auto& bucket = _buckets[r * kColumns + c];
    if (bucket.empty()) return;
    if (bestIndex >= 0) {
      const int64_t gx = Gap(x, lowEdge(c, kMinX), highEdge(c, kColumns, kMinX));
      const int64_t gy = Gap(y, lowEdge(r, kMinY), highEdge(r, kRows, kMinY));
      if (gx * gx + gy * gy > best) return;
    }
    for (const Entry& e : bucket) {
      const uint32_t dx = static_cast<uint32_t>(e.x) - ux;
      const uint32_t dy = static_cast<uint32_t>(e.y) - uy;
      const int32_t d = static_cast<int32_t>(dx * dx + dy * dy);
      if (d < best || (d == best && e.index < bestIndex)) {
        best = d;
        bestIndex = e.index;
      }
    }
  };
  for (int32_t ring = 0;; ++ring) {
    const int32_t c0 = qc - ring;
    const int32_t c1 = qc + ring;
    const int32_t r0 = qr - ring;
    const int32_t r1 = qr + ring;
    for (int32_t r = std::max(r0, 0); r <= std::min(r1, kRows - 1); ++r) {
      const bool edgeRow = r == r0 || r == r1;
      for (int32_t c = std::max(c0, 0); c <= std::min(c1, kColumns - 1); ++c) {
        if (edgeRow || c == c0 || c == c1) scanBucket(c, r);
      }
    }
    const bool left = c0 > 0;
    const bool right = c1 < kColumns - 1;
    const bool down = r0 > 0;
    const bool up = r1 < kRows - 1;
    if (!left && !right && !down && !up) break;
    if (bestIndex < 0) continue;
    // Every bucket not yet visited lies beyond one side of the square of
    // rings visited so far.
    int64_t reach = kFar;
    if (left) reach = std::min(reach, static_cast<int64_t>(x) - lowEdge(c0, kMinX) + 1);
    if (right) reach = std::min(reach, highEdge(c1, kColumns, kMinX) + 1 - x);
    if (down) reach = std::min(reach, static_cast<int64_t>(y) - lowEdge(r0, kMinY) + 1);
    if (up) reach = std::min(reach, highEdge(r1, kRows, kMinY) + 1 - y);
    if (reach > 0 && reach * reach > best) break;
  }
  return bestIndex;
}

}  // namespace game
