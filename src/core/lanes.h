#pragma once
// Four lanes of 32-bit integers for the contact tests: the compilers'
// generic vectors, SSE2 on x86-64 and NEON on ARM. Comparisons give -1 in
// lanes where they hold.

#include <cstdint>
#include <cstring>

namespace d2 {

using Lanes = int32_t __attribute__((vector_size(16)));

inline Lanes LoadLanes(const int32_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline Lanes Splat(int32_t v) { return Lanes{v, v, v, v}; }

// One bit per lane that holds.
inline unsigned LaneMask(Lanes hit) {
#if defined(__SSE2__)
  using Floats = float __attribute__((vector_size(16)));
  return static_cast<unsigned>(__builtin_ia32_movmskps(reinterpret_cast<Floats>(hit)));
#else
  return static_cast<unsigned>((hit[0] & 1) | (hit[1] & 2) | (hit[2] & 4) | (hit[3] & 8));
#endif
}

}  // namespace d2
