#pragma once
// Stable insertion sort for the short lists sorted every frame (cameras,
// canvases): std::stable_sort takes a temporary buffer from the heap.

#include <utility>

namespace engine {

template <typename It, typename Less>
void SmallStableSort(It first, It last, Less less) {
  if (first == last) return;
  for (It i = first + 1; i != last; ++i) {
    auto value = std::move(*i);
    It j = i;
    while (j != first && less(value, *(j - 1))) {
      *j = std::move(*(j - 1));
      --j;
    }
    *j = std::move(value);
  }
}

}  // namespace engine
