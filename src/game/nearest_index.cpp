#include "game/nearest_index.h"

#include <algorithm>
#include <bit>

// The AVX2 path needs the GCC/Clang target attribute and the processor
// check, which only x86-64 ELF builds have (the browser build has neither).
// -DBS_NEAREST_AVX2=0 builds the baseline path only.
#ifndef BS_NEAREST_AVX2
#if defined(__x86_64__) && defined(__ELF__) && !defined(__EMSCRIPTEN__) && (defined(__GNUC__) || defined(__clang__))
#define BS_NEAREST_AVX2 1
#else
#define BS_NEAREST_AVX2 0
#endif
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

void NearestIndex::Clear() {
  std::fill(std::begin(_head), std::end(_head), -1);
  std::fill(std::begin(_occupied), std::end(_occupied), 0);
  _code.clear();
  _next.clear();
  _prev.clear();
  _outside = 0;
  _live = false;
}

void NearestIndex::Link(int32_t index, int32_t bucket) {
  const int32_t first = _head[bucket];
  _prev[static_cast<size_t>(index)] = -1;
  _next[static_cast<size_t>(index)] = first;
  if (first >= 0) _prev[static_cast<size_t>(first)] = index;
  _head[bucket] = index;
  _occupied[bucket / kColumns] |= 1u << (bucket % kColumns);
}

void NearestIndex::Unlink(int32_t index, int32_t bucket) {
  const int32_t before = _prev[static_cast<size_t>(index)];
  const int32_t after = _next[static_cast<size_t>(index)];
  if (before >= 0) {
    _next[static_cast<size_t>(before)] = after;
  } else {
    _head[bucket] = after;
  }
  if (after >= 0) _prev[static_cast<size_t>(after)] = before;
  if (_head[bucket] < 0) _occupied[bucket / kColumns] &= ~(1u << (bucket % kColumns));
}

void NearestIndex::Recode(int32_t index, uint16_t code) {
  const uint16_t old = _code[static_cast<size_t>(index)];
  if ((old ^ code) & kOutsideBit) _outside += (code & kOutsideBit) ? 1 : -1;
  const int32_t from = old & ~kOutsideBit;
  const int32_t to = code & ~kOutsideBit;
  if (from != to) {
    Unlink(index, from);
    Link(index, to);
  }
  _code[static_cast<size_t>(index)] = code;
}

void NearestIndex::Append(int32_t index, int32_t x, int32_t y) {
  const uint16_t code = Code(x, y);
  _code.resize(static_cast<size_t>(index) + 1);
  _next.resize(static_cast<size_t>(index) + 1);
  _prev.resize(static_cast<size_t>(index) + 1);
  _code[static_cast<size_t>(index)] = code;
  Link(index, code & ~kOutsideBit);
  if (code & kOutsideBit) ++_outside;
}

void NearestIndex::Remove(int32_t index) {
  const uint16_t code = _code[static_cast<size_t>(index)];
  Unlink(index, code & ~kOutsideBit);
  if (code & kOutsideBit) --_outside;
  _code.erase(_code.begin() + index);
  _next.erase(_next.begin() + index);
  _prev.erase(_prev.begin() + index);
  // The indices above move down; -1 (no unit) stays.
  const auto shift = [index](int32_t& link) { link -= static_cast<int32_t>(link > index); };
  for (int32_t& link : _head) shift(link);
  for (int32_t& link : _next) shift(link);
  for (int32_t& link : _prev) shift(link);
}

void NearestIndex::Reserve(size_t n) {
  _code.reserve(n);
  _next.reserve(n);
  _prev.reserve(n);
}

void NearestIndex::Rebuild(const int32_t* xs, const int32_t* ys, size_t n) {
  Clear();
  _live = true;
  for (size_t i = 0; i < n; ++i) Append(static_cast<int32_t>(i), xs[i], ys[i]);
}

bool NearestIndex::Usable(int32_t x, int32_t y) const {
  return _outside == 0 && !(x < -kSafe || x > kSafe || y < -kSafe || y > kSafe);
}

int32_t NearestIndex::Find(const int32_t* xs, const int32_t* ys, int32_t x, int32_t y) const {
  if (_code.empty()) return -1;
  const int32_t qc = Column(x);
  const int32_t qr = Row(y);
  // World extent of a bucket column or row; border ones reach out forever.
  const auto lowEdge = [](int32_t i, int32_t min) -> int64_t {
    return i == 0 ? -kFar : static_cast<int64_t>(min) + static_cast<int64_t>(i) * kBucket;
  };
  const auto highEdge = [](int32_t i, int32_t count, int32_t min) -> int64_t {
    return i == count - 1 ? kFar : static_cast<int64_t>(min) + static_cast<int64_t>(i + 1) * kBucket - 1;
  };
  // Squared distance in the high half, list index in the low: in the safe
  // range distances are not negative, so the smallest key is the answer.
  uint64_t bestKey = UINT64_MAX;
  const auto best = [&] { return static_cast<int64_t>(bestKey >> 32); };
  const uint32_t ux = static_cast<uint32_t>(x);
  const uint32_t uy = static_cast<uint32_t>(y);
  const auto scanBucket = [&](int32_t c, int32_t r) {
    const int32_t first = _head[r * kColumns + c];
    if (first < 0) return;
    if (bestKey != UINT64_MAX) {
      const int64_t gx = Gap(x, lowEdge(c, kMinX), highEdge(c, kColumns, kMinX));
      const int64_t gy = Gap(y, lowEdge(r, kMinY), highEdge(r, kRows, kMinY));
      if (gx * gx + gy * gy > best()) return;
    }
    for (int32_t m = first; m >= 0; m = _next[static_cast<size_t>(m)]) {
      const uint32_t dx = static_cast<uint32_t>(xs[m]) - ux;
      const uint32_t dy = static_cast<uint32_t>(ys[m]) - uy;
      const uint64_t key = static_cast<uint64_t>(dx * dx + dy * dy) << 32 | static_cast<uint32_t>(m);
      bestKey = std::min(bestKey, key);
    }
  };
  // The span of occupied buckets; rings reach no further.
  uint32_t columns = 0;
  int32_t rowLo = kRows;
  int32_t rowHi = -1;
  for (int32_t r = 0; r < kRows; ++r) {
    if (_occupied[r] == 0) continue;
    columns |= _occupied[r];
    rowLo = std::min(rowLo, r);
    rowHi = r;
  }
  const int32_t colLo = std::countr_zero(columns);
  const int32_t colHi = std::bit_width(columns) - 1;
  const auto scanRow = [&](int32_t r, int32_t cLo, int32_t cHi) {
    if (r < rowLo || r > rowHi) return;
    uint32_t bits = _occupied[r] & (UINT32_MAX >> (31 - cHi)) & ~((1u << cLo) - 1);
    for (; bits != 0; bits &= bits - 1) scanBucket(std::countr_zero(bits), r);
  };
  for (int32_t ring = 0;; ++ring) {
    const int32_t c0 = qc - ring;
    const int32_t c1 = qc + ring;
    const int32_t r0 = qr - ring;
    const int32_t r1 = qr + ring;
    const int32_t cLo = std::max(c0, 0);
    const int32_t cHi = std::min(c1, kColumns - 1);
    // The ring's top and bottom rows whole, then its two sides between them.
    scanRow(r0, cLo, cHi);
    if (ring > 0) {
      scanRow(r1, cLo, cHi);
      for (int32_t r = std::max(r0 + 1, rowLo); r <= std::min(r1 - 1, rowHi); ++r) {
        if (c0 >= 0 && (_occupied[r] >> c0 & 1u)) scanBucket(c0, r);
        if (c1 < kColumns && (_occupied[r] >> c1 & 1u)) scanBucket(c1, r);
      }
    }
    // Sides beyond which occupied buckets remain unvisited.
    const bool left = c0 > colLo;
    const bool right = c1 < colHi;
    const bool down = r0 > rowLo;
    const bool up = r1 < rowHi;
    if (!left && !right && !down && !up) break;
    if (bestKey == UINT64_MAX) continue;
    // Every unvisited occupied bucket lies beyond one of those sides of the
    // square of rings visited so far.
    int64_t reach = kFar;
    if (left) reach = std::min(reach, static_cast<int64_t>(x) - lowEdge(c0, kMinX) + 1);
    if (right) reach = std::min(reach, highEdge(c1, kColumns, kMinX) + 1 - x);
    if (down) reach = std::min(reach, static_cast<int64_t>(y) - lowEdge(r0, kMinY) + 1);
    if (up) reach = std::min(reach, highEdge(r1, kRows, kMinY) + 1 - y);
    if (reach > 0 && reach * reach > best()) break;
  }
  return static_cast<int32_t>(bestKey & 0xffffffffu);
}

}  // namespace game
