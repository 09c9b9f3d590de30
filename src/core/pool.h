#pragma once
// Recycling of simulated objects: one free list per type, emptied when a
// match starts.
//
// A pool owns every object it ever made. Clear frees them all, which the
// simulation does first thing when a match is initialised: the world and the
// grid that referred to them are cleared in the same step and nothing else
// keeps them. Within a match, released objects come back last in, first out,
// with the field values of their previous life; users initialise all state
// right after Acquire.
//
// Pools and their registry are per thread, like the rest of the simulation's
// module state.

#include <memory>
#include <vector>

namespace d2 {

class IPool {
 public:
  virtual ~IPool() = default;
  virtual void Clear() = 0;
};

class PoolManager {
 public:
  // Registration order: the order in which each pool type was first used.
  static thread_local std::vector<IPool*> _pools;

  static void Add(IPool* pool) { _pools.push_back(pool); }
  static void ClearAll() {
    for (IPool* pool : _pools) pool->Clear();
  }
};

template <typename T>
class Pool final : public IPool {
 public:
  static Pool& Instance() {
    static thread_local Pool instance;
    return instance;
  }

  // The last released object, or a new one when none is free.
  T* Acquire();
  // Each object is released once per use; there is no double-release check.
  void Release(T* obj) { _pool.push_back(obj); }
  // Frees every object this pool made, handed out or free.
  void Clear() override {
    _pool.clear();
    _owned.clear();
  }

  size_t FreeCount() const { return _pool.size(); }
  size_t OwnedCount() const { return _owned.size(); }

 private:
  Pool() { PoolManager::Add(this); }
  ~Pool() override;

  std::vector<T*> _pool;  // free objects; the last is handed out next
  std::vector<std::unique_ptr<T>> _owned;
};

template <typename T>
T* Pool<T>::Acquire() {
  if (_pool.empty()) {
    _owned.push_back(std::make_unique<T>());
    return _owned.back().get();
  }
  T* obj = _pool.back();
  _pool.pop_back();
  return obj;
}

template <typename T>
Pool<T>::~Pool() {
  // Unregister so that a ClearAll during thread teardown never reaches a
  // destroyed pool.
  auto& pools = PoolManager::_pools;
  for (auto it = pools.begin(); it != pools.end(); ++it) {
    if (*it == this) {
      pools.erase(it);
      break;
    }
  }
}

}  // namespace d2
