#pragma once
// A multicast callback list (a button's onClick, a dropdown's value change,
// the scene-loaded notice).
//
// A listener may be tied to an owner object: once the owner is destroyed the
// listener is skipped and dropped, so a component that registers on a
// long-lived event does not have to remember to unregister. Listeners added
// during Invoke are not called until the next Invoke; listeners removed during
// Invoke are not called after the removal.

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
  };

  static bool Live(const Entry& e) { return !e.removed && (!e.owner || e.owner->alive); }

  int Add(Fn fn, const Object* owner) {
    entries_.push_back({std::move(fn), owner ? owner->lifetime() : nullptr, ++lastId_});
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
