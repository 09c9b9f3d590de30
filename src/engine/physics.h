#pragma once
// Presentation physics: bodies that fly, tumble and come to rest (ragdolls,
// wrecks), box colliders, ground planes, and ray casts for picking. Nothing
// here affects the battle, which has its own deterministic world.
//
// Bodies integrate on the engine's fixed steps: gravity, linear and angular
// drag, then contact with ground planes (each box corner below the ground
// gets a normal impulse with restitution and a friction impulse, so a box
// tumbles and settles on a face). Bodies do not collide with each other.
// Angular velocity is in radians per second about world axes.

#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Rigidbody;

struct RaycastHit {
  glm::vec3 point{0};
  glm::vec3 normal{0, 1, 0};
  float distance = 0;
  class Collider* collider = nullptr;
  GameObject* gameObject() const;
  Transform* transform() const;
  Rigidbody* rigidbody() const;
};

class Collider : public Component {
 public:
  Collider() { JoinList(ComponentList::Colliders); }
  bool isTrigger = false;
  // Hit of a ray (normalised direction) within maxDistance, nearest first.
  virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
};

class BoxCollider : public ComponentOf<BoxCollider, Collider> {
 public:
  glm::vec3 center{0};
  glm::vec3 size{1};
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  void WorldCorners(glm::vec3 out[8]) const;
  glm::vec3 worldCenter() const;
  // The point of the box nearest to p (p itself when inside).
  glm::vec3 ClosestPoint(const glm::vec3& p) const;
};

// An endless plane through the object's position, facing its up (the
// battlefield ground, on the terrain layer).
class GroundPlane : public ComponentOf<GroundPlane, Collider> {
 public:
  GroundPlane() { JoinList(ComponentList::GroundPlanes); }
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  float height() const;
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public ComponentOf<Rigidbody> {
 public:
  Rigidbody() { JoinList(ComponentList::Rigidbodies); }
  float mass = 1;
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  float bounciness = 0.2f;
  float friction = 0.6f;
  glm::vec3 velocity{0};
  glm::vec3 angularVelocity{0};

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  // A push away from position: along the line from (position lowered by
  // upwardsModifier) to the body's centre, strength force scaled down
  // linearly to 0 at radius (radius 0: full strength at any distance; bodies
  // beyond a positive radius get nothing), applied at the body's point nearest
  // the explosion so that it also spins.
  void AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  glm::vec3 worldCenterOfMass() const;
  bool grounded() const { return grounded_; }
  bool IsSleeping() const { return sleeping_; }
  void WakeUp();
  // One integration step against ground planes at the given heights (what
  // the engine runs every fixed step).
  void Step(float dt, const std::vector<float>& groundHeights);

 private:
  glm::vec3 DeltaV(const glm::vec3& force, ForceMode mode) const;
  glm::mat3 InverseInertiaWorld() const;
  void Contact(float groundY, const glm::vec3& normal);

  bool grounded_ = false;
  bool sleeping_ = false;
  float restTime_ = 0;
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  static constexpr uint32_t kAllLayers = 0xffffffffu;

  // Nearest hit of enabled colliders on active objects whose layer bit is in
  // layerMask.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity, uint32_t layerMask = kAllLayers);
  // Every hit, nearest first.
  static void RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance = kInfinity,
                         uint32_t layerMask = kAllLayers);
  static glm::vec3 gravity();
  static void SetGravity(const glm::vec3& g);
};

}  // namespace engine
