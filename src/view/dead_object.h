#pragma once
// The part of a vehicle thrown off when it is destroyed (a turret, a gun
// shield): a physics copy of the part, made once per view and kept for every
// later unit the view shows. While the unit lives the real part shows and
// the copy waits inactive; at death the copy takes the part's pose and scale,
// flies from the explosion impulse, and the part hides.

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/object.h"

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

class DeadObject {
 public:
  engine::WeakRef<engine::GameObject> _throwObject;
  engine::WeakRef<engine::GameObject> _deadObj;
  engine::Rigidbody* _rb = nullptr;

  // Remembers the part and makes its inactive physics copy (mass 1, a box
  // collider around the part's meshes). Nothing when throwObject is null.
  void Prepare(engine::GameObject* throwObject);
  void OnInit();
  // The copy flies from the unit id's explosion centre around position.
  void OnDie(const glm::vec3& position, int32_t unitId);
  void OnDestroyUnit();
};

// A view's own wreck piece. Copying a view (instantiating its template)
// gives the copy none; it makes its own at its first unit.
class DeadObjectSlot {
 public:
  DeadObjectSlot() = default;
  DeadObjectSlot(const DeadObjectSlot&) {}
  DeadObjectSlot& operator=(const DeadObjectSlot&) = delete;

  DeadObject* get() const { return object_.get(); }
  DeadObject* operator->() const { return object_.get(); }
  explicit operator bool() const { return object_ != nullptr; }
  DeadObject& Make() { return *(object_ = std::make_unique<DeadObject>()); }

 private:
  std::unique_ptr<DeadObject> object_;
};
