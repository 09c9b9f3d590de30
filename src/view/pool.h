#pragma once
// Recycling of small plain records of the presentation (notifications are the
// one user). Unrelated to the simulation's d2::Pool.
//
// A record handed out by Instantiate belongs to its holder until it comes back
// through Destroy; the free stack owns the records it holds and frees them when
// the program ends. A record its holder drops for good (a purged notification)
// is deleted by that holder, never pushed back.
//
// Main thread only: the free stack is plain static state.

#include <algorithm>
#include <memory>
#include <vector>

template <typename T>
class Pool {
 public:
  virtual ~Pool() = default;

  // Clears the record before it waits on the free stack.
  virtual void Dispose() {}

  // The last record given back, or a new one when none is free.
  static T* Instantiate();
  // Pushing a record that already waits on the stack would hand it out twice,
  // so a second Destroy of the same record does nothing.
  static void Destroy(T* pooled);

  static std::size_t FreeCount() { return Free().size(); }

 private:
  static std::vector<std::unique_ptr<T>>& Free() {
    static std::vector<std::unique_ptr<T>> free;
    return free;
  }
};

template <typename T>
T* Pool<T>::Instantiate() {
  auto& free = Free();
  if (free.empty()) return new T();
  T* record = free.back().release();
  free.pop_back();
  return record;
}

template <typename T>
void Pool<T>::Destroy(T* pooled) {
  if (pooled == nullptr) return;
  auto& free = Free();
  const bool waiting = std::any_of(free.begin(), free.end(),
                                   [pooled](const std::unique_ptr<T>& p) { return p.get() == pooled; });
  if (waiting) return;
  pooled->Dispose();
  free.emplace_back(pooled);
}
