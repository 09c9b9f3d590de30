#pragma once
// Recycling of simulated objects: one free list per type, emptied when a
// match starts.
//
// A pool owns every object it ever made. Clear ends them all, which the
// simulation does first thing when a match is initialised: the world and the
// grid that referred to them are cleared in the same step and nothing else
// keeps them. The memory stays with the pool, and the next match's objects
// are made new in it, so a match as large as an earlier one on the thread
// allocates no objects. Within a match, released objects come back last in,
// first out, with the field values of their previous life; users initialise
// all state right after Acquire.
//
// Pools and their registry are per thread, like the rest of the simulation's
// module state.

#include <cstddef>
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
  // Ends every object this pool made, handed out or free. Their memory is
  // kept for the objects of the next match, which are made new in it.
  void Clear() override;
  // Memory for at least n objects of this match, so that making them
  // allocates nothing.
  void Reserve(size_t n);

  size_t FreeCount() const { return _pool.size(); }
  // Objects made since the last Clear.
  size_t OwnedCount() const { return _used; }
  // Objects the pool has memory for.
  size_t Capacity() const { return _storage.size(); }

 private:
  struct Storage {
    alignas(T) std::byte bytes[sizeof(T)];
  };

  Pool() { PoolManager::Add(this); }
  ~Pool() override;

  std::vector<T*> _pool;  // free objects; the last is handed out next
  // Memory of every object ever made; the first _used hold this match's.
  std::vector<std::unique_ptr<Storage>> _storage;
  std::vector<T*> _objects;  // this match's objects, in the order made
  size_t _used = 0;
};

template <typename T>
T* Pool<T>::Acquire() {
  if (!_pool.empty()) {
    T* obj = _pool.back();
    _pool.pop_back();
    return obj;
  }
  if (_used == _storage.size()) _storage.push_back(std::make_unique<Storage>());
  T* obj = std::construct_at(reinterpret_cast<T*>(_storage[_used]->bytes));
  ++_used;
  _objects.push_back(obj);
  return obj;
}

template <typename T>
void Pool<T>::Clear() {
  for (T* obj : _objects) std::destroy_at(obj);
  _objects.clear();
  _pool.clear();
  _used = 0;
}

template <typename T>
void Pool<T>::Reserve(size_t n) {
  while (_storage.size() < n) _storage.push_back(std::make_unique<Storage>());
  _objects.reserve(n);
  _pool.reserve(n);
}

template <typename T>
Pool<T>::~Pool() {
  for (T* obj : _objects) std::destroy_at(obj);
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
