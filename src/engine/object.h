#pragma once
// Identity and lifetime shared by game objects and components.
//
// Every object gets an instance id that is unique for the life of the
// process (ids are never reused) and a lifetime token. A WeakRef holds the
// token, so it can answer "was this destroyed?" even after the object's
// memory is gone, after its scene was unloaded, or after the whole engine was
// torn down. That is what caches such as a scene singleton rely on.

#include <cstdint>
#include <memory>

namespace engine {

struct Lifetime {
  bool alive = true;
};

class Object {
 public:
  Object();
  virtual ~Object();
  // Copies get a fresh id and token: a copy is a new object.
  Object(const Object&);
  Object& operator=(const Object&) = delete;

  int GetInstanceID() const { return id_; }
  // True until the engine really destroys the object (at the end of the frame
  // in which Destroy was called, or when its scene goes).
  bool alive() const { return life_->alive; }
  const std::shared_ptr<Lifetime>& lifetime() const { return life_; }

 protected:
  void MarkDead() { life_->alive = false; }

 private:
  int id_;
  std::shared_ptr<Lifetime> life_;
};

// A non-owning reference that turns null once its object is destroyed.
template <typename T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(T* object)  // NOLINT: implicit on purpose, like a pointer
      : life_(object ? object->lifetime() : nullptr), ptr_(object) {}

  T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // Empty (never set) is different from destroyed.
  bool empty() const { return life_ == nullptr; }
  bool destroyed() const { return life_ && !life_->alive; }
  void Reset() {
    life_.reset();
    ptr_ = nullptr;
  }
  // Identity comparison; a destroyed reference equals only references to the
  // same former object.
  bool operator==(const WeakRef& other) const { return ptr_ == other.ptr_ && life_ == other.life_; }
  bool Is(const T* object) const { return Get() == object && object != nullptr; }

 private:
  std::shared_ptr<const Lifetime> life_;
  T* ptr_ = nullptr;
};

}  // namespace engine
