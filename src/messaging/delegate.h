#pragma once
// A callback bound to one member function of one object, that compares equal
// to every other delegate bound to the same member of the same object, so a
// registration can be removed with a newly made delegate.
//
// When the object is an engine object (a component of a screen), the delegate
// also knows when it was destroyed: a call after that does nothing and
// reports false, rather than running a member of a freed object.

#include <memory>
#include <type_traits>

#include "engine/object.h"

template <typename Signature>
class Delegate;

template <typename... Args>
class Delegate<void(Args...)> {
 public:
  Delegate() = default;

  template <auto Method, typename T>
  static Delegate Bind(T* target);

  bool IsBound() const { return thunk_ != nullptr; }
  explicit operator bool() const { return IsBound(); }
  // Bound, and the object (when it is an engine object) not destroyed.
  bool IsAlive() const { return thunk_ != nullptr && (!life_ || life_->alive); }
  const void* target() const { return target_; }

  // Calls the member; false when unbound or when its object was destroyed.
  bool Invoke(Args... args) const {
    if (!IsAlive()) return false;
    thunk_(target_, args...);
    return true;
  }

  friend bool operator==(const Delegate& a, const Delegate& b) {
    return a.target_ == b.target_ && a.thunk_ == b.thunk_;
  }

 private:
  template <auto Method, typename T>
  static void Call(void* target, Args... args) {
    (static_cast<T*>(target)->*Method)(args...);
  }

  void* target_ = nullptr;
  void (*thunk_)(void*, Args...) = nullptr;
  std::shared_ptr<const engine::Lifetime> life_;
};

template <typename... Args>
template <auto Method, typename T>
Delegate<void(Args...)> Delegate<void(Args...)>::Bind(T* target) {
  Delegate d;
  d.target_ = static_cast<void*>(target);
  d.thunk_ = &Delegate::Call<Method, T>;
  if constexpr (std::is_base_of_v<engine::Object, T>) {
    if (target != nullptr) d.life_ = target->lifetime();
  }
  return d;
}
