#pragma once
// A multicast callback list (a button's onClick, a dropdown's value change,
// the scene-loaded notice).
//
// A listener may be tied to an owner object: once the owner is destroyed the
// listener is skipped and dropped, so a component that registers on a
// long-lived event does not have to remember to unregister. Listeners added
// during Invoke are not called until the next Invoke; listeners removed during
// Invoke are not called after the removal.
//
// A persistent listener is a component and one of its member functions. When
// a template is copied, widgets remap persistent listeners that target
// components of the template to the same components of the copy (as a
// button of a popup template wired to the popup's own script must be);
// plain function listeners are copied as they are.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/object.h"

namespace engine {

template <typename... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  int AddListener(Fn fn) { return Add(std::move(fn), nullptr); }
  int AddListener(const Object* owner, Fn fn) { return Add(std::move(fn), owner); }
  // target->method(args...) on every Invoke while target lives.
  template <typename T>
  int AddPersistentListener(T* target, void (T::*method)(Args...)) {
    int id = Add([target, method](Args... args) { (target->*method)(args...); }, target);
    Entry& e = entries_.back();
    e.target = target;
    e.call = [method](Object* o, Args... args) { (static_cast<T*>(o)->*method)(args...); };
    return id;
  }
  // Points persistent listeners at the copies map gives for their targets
  // (map.MapObject(Object*) -> Object*).
  template <typename Map>
  void RemapTargets(const Map& map) {
    for (Entry& e : entries_) {
      if (!e.target) continue;
      Object* mapped = map.MapObject(e.target);
      if (mapped == e.target) continue;
      e.target = mapped;
      e.owner = mapped->lifetime();
      auto call = e.call;
      e.fn = [call, mapped](Args... args) { call(mapped, args...); };
    }
  }
  void RemoveListener(int id) {
    for (Entry& e : entries_) {
      if (e.id == id) e.removed = true;
    }
    Prune();
  }
  void RemoveAllListeners() {
    for (Entry& e : entries_) e.removed = true;
    Prune();
  }
  size_t listenerCount() const {
    size_t n = 0;
    for (const Entry& e : entries_) n += Live(e) ? 1 : 0;
    return n;
  }

  void Invoke(Args... args) {
    ++depth_;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
      if (!Live(entries_[i])) continue;
      // Copy: the listener may add listeners, which can move the vector.
      Fn fn = entries_[i].fn;
      fn(args...);
    }
    --depth_;
    Prune();
  }

 private:
  struct Entry {
    Fn fn;
    std::shared_ptr<const Lifetime> owner;
    int id;
    bool removed = false;
    Object* target = nullptr;                    // persistent listeners only
    std::function<void(Object*, Args...)> call;  // persistent listeners only
  };

  static bool Live(const Entry& e) { return !e.removed && (!e.owner || e.owner->alive); }

  int Add(Fn fn, const Object* owner) {
    Entry e;
    e.fn = std::move(fn);
    e.owner = owner ? owner->lifetime() : nullptr;
    e.id = ++lastId_;
    entries_.push_back(std::move(e));
    return lastId_;
  }
  void Prune() {
    if (depth_ > 0) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !Live(e); }),
                   entries_.end());
  }

  std::vector<Entry> entries_;
  int lastId_ = 0;
  int depth_ = 0;
};

}  // namespace engine
