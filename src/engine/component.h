#pragma once
// Behaviour attached to a game object, and the order in which the engine
// calls it.
//
// Lifecycle, per component:
//   Awake      once, the first time its object is active in a running scene
//              (for a scene being built or a template being instantiated:
//              after the whole tree exists);
//   OnEnable   each time it becomes enabled while its object is active;
//   Start      once, before its first FixedUpdate or Update;
//   FixedUpdate on every fixed step (50 per second of scaled game time),
//              before the frame's Update;
//   Update, then LateUpdate, once per rendered frame;
//   OnDisable  each time it stops being enabled-and-active;
//   OnDestroy  once, at the end of the frame in which it or its object was
//              destroyed, or when its scene goes.
// Components of an object are called in the order they were added; objects
// in the order they were created. Nothing is called on templates.
//
// Delayed calls (Invoke) run after Update on the scaled game clock and are
// cancelled whenever the component stops being enabled-and-active.
//
// Copying: Instantiate copies every component with Clone(). Each concrete
// class must override Clone (derive through ComponentOf<Derived, Base> to get
// it written for you). Fields that point at parts of the template are wrong on
// the copy; hold them as PartRef (a child path, resolved on the copy) or fix
// them in OnCloned.

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component_lists.h"
#include "engine/object.h"

namespace engine {

class GameObject;
class Transform;
class CloneMap;

// Argument of a named message (SendMessage). Texts travel as std::string.
using MessageArg = std::any;

class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other);
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an active object, in a running scene.
  bool isActiveAndEnabled() const { return activeEnabled_; }

  template <typename T>
  T* GetComponent() const;

  // Calls fn after delay seconds of scaled game time (0: after this frame's
  // Update), or every repeat seconds after that when repeat > 0.
  void Invoke(std::function<void()> fn, float delay);
  void InvokeRepeating(std::function<void()> fn, float delay, float repeat);
  void CancelInvoke();
  bool IsInvoking() const;

  // A named message for this component. Return true when the name is one the
  // component answers to (SendMessage then counts it as received).
  virtual bool OnMessage(std::string_view message, const MessageArg& arg);

  virtual std::unique_ptr<Component> Clone() const = 0;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Right after AddComponent attached it (not for copies made by Instantiate,
  // which copy their companions instead). Components that need a companion
  // (a particle system its renderer) add it here.
  virtual void OnAttached() {}
  // After a tree copy, with the map from template objects to their copies.
  virtual void OnCloned(const CloneMap& map) { (void)map; }

  // For constructors of the classes that an engine system walks: puts every
  // component of the class on that system's list (see component_lists.h).
  void JoinList(ComponentList list) { listMask_ |= static_cast<uint16_t>(1u << static_cast<unsigned>(list)); }

 private:
  friend class GameObject;
  friend class SceneSystem;
  friend class ComponentLists;

  bool OnList(ComponentList list) const { return (listMask_ >> static_cast<unsigned>(list)) & 1u; }

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool activeEnabled_ = false;
  bool destroyed_ = false;  // teardown ran
  bool destroyQueued_ = false;
  bool startQueued_ = false;
  uint16_t listMask_ = 0;
  // Place in each list: an index into its entries, -2 - n for the n-th
  // queued join, -1 when not on it.
  std::array<int32_t, kComponentListCount> listSlots_ = MakeEmptySlots();
  uint64_t order_ = 0;  // attach order, for the lists' scene order

  static constexpr std::array<int32_t, kComponentListCount> MakeEmptySlots() {
    std::array<int32_t, kComponentListCount> slots{};
    for (auto& s : slots) s = -1;
    return slots;
  }
};

// Writes Clone for Derived; Base is the class Derived extends.
template <typename Derived, typename Base = Component>
class ComponentOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

// A setting that names a part of the object's own tree by child path
// (relative to the object that carries the component; empty names that
// object). Copies keep the path and resolve it again on their own tree.
class PartRef {
 public:
  PartRef() = default;
  PartRef(std::string path) : path_(std::move(path)), set_(true) {}  // NOLINT
  PartRef(const char* path) : PartRef(std::string(path)) {}          // NOLINT
  PartRef(const PartRef& other) : path_(other.path_), set_(other.set_) {}
  PartRef& operator=(const PartRef& other) {
    path_ = other.path_;
    set_ = other.set_;
    cached_ = nullptr;
    cachedOwner_ = nullptr;
    cachedLife_.reset();
    return *this;
  }

  bool isSet() const { return set_; }
  const std::string& path() const { return path_; }
  // The part under owner, or null when unset or missing.
  GameObject* Resolve(const Component& owner) const;
  GameObject* Resolve(const GameObject& owner) const;

 private:
  std::string path_;
  bool set_ = false;
  mutable const GameObject* cachedOwner_ = nullptr;
  mutable GameObject* cached_ = nullptr;
  mutable std::shared_ptr<const Lifetime> cachedLife_;
};

}  // namespace engine

// GameObject completes the templates above.
#include "engine/game_object.h"
