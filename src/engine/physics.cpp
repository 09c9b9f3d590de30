#include "engine/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene_system.h"
#include "engine/time.h"

namespace engine {
namespace {
glm::vec3 g_gravity(0, -9.81f, 0);
// A body that stays this slow on the ground for kSleepTime goes to sleep.
constexpr float kSleepSpeed = 0.05f;
constexpr float kSleepTime = 0.5f;
}  // namespace

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
// The search starts at the collider's object and goes up its parents, so a collider on a child
// part can report the body above it. A hit without a collider gives null.
Rigidbody* RaycastHit::rigidbody() const {
  return collider ? collider->gameObject().GetComponentInParent<Rigidbody>() : nullptr;
}

void BoxCollider::WorldCorners(glm::vec3 out[8]) const {
  const glm::mat4& m = transform().localToWorldMatrix();
  const glm::vec3 h = size * 0.5f;
  // Bits 0, 1 and 2 of i choose the side on x, y and z: i = 5 gives (+h.x, -h.y, +h.z).
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 c(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    out[i] = glm::vec3(m * glm::vec4(center + c, 1));
  }
}

glm::vec3 BoxCollider::worldCenter() const { return transform().TransformPoint(center); }

glm::vec3 BoxCollider::ClosestPoint(const glm::vec3& p) const {
  const glm::vec3 local = transform().InverseTransformPoint(p);
  const glm::vec3 h = size * 0.5f;
  return transform().TransformPoint(glm::clamp(local, center - h, center + h));
}

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  // In the box's own space the ray keeps its parameter, so t is a world
  // distance along the normalised world direction.
  const glm::mat4 inv = transform().worldToLocalMatrix();
  // The 1 lets translation move the origin and the 0 keeps it out of the direction. The direction
  // is deliberately not normalised again, or t would stop being a world distance.
  const glm::vec3 o = glm::vec3(inv * glm::vec4(ray.origin, 1));
  const glm::vec3 d = glm::vec3(inv * glm::vec4(ray.direction, 0));
  const glm::vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
  float tNear = -std::numeric_limits<float>::infinity(), tFar = std::numeric_limits<float>::infinity();
  int axis = -1;
  float sign = 1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces either misses outright or is not limited by them;
    // skipping also avoids a division by almost zero.
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    float t0 = (lo[i] - o[i]) / d[i], t1 = (hi[i] - o[i]) / d[i];
    float s = -1;
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1;
    }
    // The ray is inside the box only once it has entered all three slabs, so the latest entry is
    // the hit and its axis names the face. For a unit box at the origin and a ray from z = -5
    // along +z, t runs from 4.5 to 5.5 and the normal is -z.
    if (t0 > tNear) {
      tNear = t0;
      axis = i;
      sign = s;
    }
    tFar = std::min(tFar, t1);
    if (tNear > tFar) return false;
  }
  if (tFar < 0) return false;
  const float t = tNear >= 0 ? tNear : 0;  // origin inside: hit at once
  if (t > maxDistance) return false;
  hit.distance = t;
  hit.point = ray.GetPoint(t);
  glm::vec3 n(0);
  if (axis >= 0) n[axis] = sign;
  // Normals go through the transposed inverse so that they stay perpendicular to the face under
  // uneven scale.
  const glm::vec3 wn = glm::transpose(glm::mat3(inv)) * n;
  hit.normal = glm::length(wn) > 0 ? glm::normalize(wn) : -ray.direction;
  hit.collider = const_cast<BoxCollider*>(this);
  return true;
}

float GroundPlane::height() const { return transform().position().y; }

bool GroundPlane::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const glm::vec3 n = transform().up();
  const float denom = glm::dot(n, ray.direction);
  if (std::abs(denom) < 1e-9f) return false;
  const float t = glm::dot(transform().position() - ray.origin, n) / denom;
  if (t < 0 || t > maxDistance) return false;
  hit.distance = t;
  hit.point = ray.GetPoint(t);
  // The plane can be hit from both sides; the normal is turned against the ray.
  hit.normal = denom < 0 ? n : -n;
  hit.collider = const_cast<GroundPlane*>(this);
  return true;
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
  const BoxCollider* box = GetComponent<BoxCollider>();
  return box ? box->worldCenter() : transform().position();
}

// Converts each mode to a change of velocity. Force and Acceleration cover one fixed step, so a
// lasting push must be repeated every step: force 10 on mass 2 with a step of 0.02 adds 0.1. A
// mass of zero or less counts as 1, here and in the other formulas.
glm::vec3 Rigidbody::DeltaV(const glm::vec3& force, ForceMode mode) const {
  const float m = mass > 0 ? mass : 1.0f;
  const float dt = Time::fixedDeltaTime();
  switch (mode) {
    case ForceMode::Force:
      return force * dt / m;
    case ForceMode::Acceleration:
      return force * dt;
    case ForceMode::Impulse:
      return force / m;
    case ForceMode::VelocityChange:
      return force;
  }
  return glm::vec3(0);
}

glm::mat3 Rigidbody::InverseInertiaWorld() const {
  const float m = mass > 0 ? mass : 1.0f;
  glm::vec3 inertia;
  if (const BoxCollider* box = GetComponent<BoxCollider>()) {
    const glm::vec3 s = glm::abs(box->size * transform().lossyScale());
    inertia = m / 12.0f * glm::vec3(s.y * s.y + s.z * s.z, s.x * s.x + s.z * s.z, s.x * s.x + s.y * s.y);
  } else {
    inertia = glm::vec3(0.1f * m);  // a ball of radius 0.5
  }
  // A box flat in two directions has no inertia about its long axis; the floor keeps the inverse
  // finite.
  inertia = glm::max(inertia, glm::vec3(1e-6f));
  const glm::mat3 r = glm::mat3_cast(transform().rotation());
  const glm::mat3 invLocal(glm::vec3(1 / inertia.x, 0, 0), glm::vec3(0, 1 / inertia.y, 0),
                           glm::vec3(0, 0, 1 / inertia.z));
  return r * invLocal * glm::transpose(r);
}

void Rigidbody::WakeUp() {
  sleeping_ = false;
  restTime_ = 0;
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  velocity += DeltaV(force, mode);
  WakeUp();
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
  const glm::vec3 dv = DeltaV(force, mode);
  velocity += dv;
  // The same change of momentum, turned about the centre of mass.
  const glm::vec3 r = position - worldCenterOfMass();
  // Multiplying dv by the mass gives the impulse in every mode. An impulse (0, 2, 0) at r = (1, 0,
  // 0) gives (0, 0, 2), a turn about +z.
  angularVelocity += InverseInertiaWorld() * glm::cross(r, dv * (mass > 0 ? mass : 1.0f));
  WakeUp();
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  // The mass cancels the division in DeltaV for Force and Impulse. In the other two modes it
  // stays, and cancels against the mass within the inertia instead.
  const glm::vec3 scaled = DeltaV(torque, mode) * (mass > 0 ? mass : 1.0f);
  angularVelocity += InverseInertiaWorld() * scaled;
  WakeUp();
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  const glm::vec3 body = worldCenterOfMass();
  const float distance = glm::distance(position, body);
  if (radius > 0 && distance > radius) return;
  // Falloff uses the real distance, not the lowered source: force 100 at distance 4 of radius 10
  // gives 60.
  const float strength = radius > 0 ? force * (1 - distance / radius) : force;
  const glm::vec3 source = position - glm::vec3(0, upwardsModifier, 0);
  glm::vec3 dir = body - source;
  dir = glm::length(dir) > 1e-6f ? glm::normalize(dir) : glm::vec3(0, 1, 0);
  const BoxCollider* box = GetComponent<BoxCollider>();
  const glm::vec3 at = box ? box->ClosestPoint(position) : body;
  AddForceAtPosition(dir * strength, at, mode);
}

void Rigidbody::Contact(float groundY, const glm::vec3& n) {
  glm::vec3 corners[8];
  int count = 1;
  const BoxCollider* box = GetComponent<BoxCollider>();
  if (box) {
    box->WorldCorners(corners);
    count = 8;
  } else {
    corners[0] = transform().position();
  }
  float deepest = 0;
  for (int i = 0; i < count; ++i) deepest = std::max(deepest, groundY - corners[i].y);
  if (deepest <= 0) return;
  grounded_ = true;
  transform().SetPosition(transform().position() + n * deepest);

  // Sequential impulses over the touching corners, a few passes, with the
  // impulse of each corner accumulated and kept non-negative so corners
  // do not pull the body down.
  struct Point {
    glm::vec3 r;
    float jn = 0;
    glm::vec3 jt{0};
    float target = 0;  // wanted normal speed (restitution)
  };
  Point points[8];
  int touching = 0;
  const glm::vec3 com = worldCenterOfMass();
  for (int i = 0; i < count; ++i) {
    // The corners were read before the lift, so the same offset is added here. The small tolerance
    // below lets every corner of a nearly flat face share the load.
    const glm::vec3 p = corners[i] + n * deepest;
    if (p.y > groundY + 2e-3f) continue;
    Point& pt = points[touching++];
    pt.r = p - com;
    // Read before any impulse is applied, since the passes change this speed: landing at -5 with
    // bounciness 0.2 asks for +1.
    const float vn = glm::dot(velocity + glm::cross(angularVelocity, pt.r), n);
    pt.target = vn < -1.0f ? -bounciness * vn : 0.0f;  // slow contacts do not bounce
  }
  const float m = mass > 0 ? mass : 1.0f;
  const glm::mat3 invI = InverseInertiaWorld();
  auto apply = [&](const glm::vec3& impulse, const glm::vec3& r) {
    velocity += impulse / m;
    angularVelocity += invI * glm::cross(r, impulse);
  };
  // Speed gained along dir at r per unit of impulse there; callers divide by it to find the
  // impulse for a wanted change.
  auto mass1 = [&](const glm::vec3& r, const glm::vec3& dir) {
    return 1 / m + glm::dot(glm::cross(invI * glm::cross(r, dir), r), dir);
  };
  for (int pass = 0; pass < 10; ++pass) {
    for (int i = 0; i < touching; ++i) {
      Point& pt = points[i];
      const glm::vec3 vc = velocity + glm::cross(angularVelocity, pt.r);
      const float vn = glm::dot(vc, n);
      // The running total is clamped, not the single correction, so a later pass can take back
      // part of an earlier push. Only the difference is applied.
      const float newJn = std::max(pt.jn - (vn - pt.target) / mass1(pt.r, n), 0.0f);
      apply(n * (newJn - pt.jn), pt.r);
      pt.jn = newJn;

      const glm::vec3 vc2 = velocity + glm::cross(angularVelocity, pt.r);
      const glm::vec3 vt = vc2 - n * glm::dot(vc2, n);
      const float vtLen = glm::length(vt);
      if (vtLen < 1e-7f) continue;
      const glm::vec3 t = vt / vtLen;
      glm::vec3 newJt = pt.jt - t * (vtLen / mass1(pt.r, t));
      // Friction may not exceed its share of the current normal impulse: with friction 0.6 and jn
      // 6, at most 3.6.
      const float limit = friction * pt.jn;
      if (glm::length(newJt) > limit) newJt = glm::length(newJt) > 0 ? newJt * (limit / glm::length(newJt)) : newJt;
      apply(newJt - pt.jt, pt.r);
      pt.jt = newJt;
    }
  }
}

void Rigidbody::Step(float dt, const std::vector<float>& groundHeights) {
  if (isKinematic || sleeping_ || dt <= 0) return;
  if (useGravity) velocity += g_gravity * dt;
  // Dividing, rather than subtracting drag * dt, keeps a large drag from reversing the motion.
  velocity *= 1.0f / (1.0f + drag * dt);
  angularVelocity *= 1.0f / (1.0f + angularDrag * dt);
  Transform& t = transform();
  t.SetPosition(t.position() + velocity * dt);
  const float w = glm::length(angularVelocity);
  // The turn is about a world axis, so it multiplies from the left.
  if (w > 1e-9f) t.SetRotation(glm::angleAxis(w * dt, angularVelocity / w) * t.rotation());

  grounded_ = false;
  float groundY = -std::numeric_limits<float>::infinity();
  const glm::vec3 normal(0, 1, 0);
  // The highest ground that is not above the body.
  const float top = worldCenterOfMass().y + 1e-3f;
  // With planes at 0 and 3 and the centre at 1, the body meets the one at 0.
  for (float y : groundHeights) {
    if (y <= top && y > groundY) groundY = y;
  }
  if (groundY > -std::numeric_limits<float>::infinity()) Contact(groundY, normal);

  // Tested after Contact, because gravity alone adds about 0.2 in a step of 0.02, well over the
  // sleep speed.
  if (grounded_ && glm::length(velocity) < kSleepSpeed && glm::length(angularVelocity) < kSleepSpeed) {
    restTime_ += dt;
    if (restTime_ >= kSleepTime) {
      sleeping_ = true;
      velocity = angularVelocity = glm::vec3(0);
    }
  } else {
    restTime_ = 0;
  }
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
  bool found = false;
  Engine::Current().scenes().lists().ForEachLive<Collider>(ComponentList::Colliders, [&](const Collider& col) {
    const GameObject& go = col.gameObject();
    const int layer = go.layer();
    if (layer < 0 || layer > 31 || !(layerMask & (1u << layer))) return;
    RaycastHit h;
    if (col.Raycast(ray, found ? hit.distance : maxDistance, h) && (!found || h.distance < hit.distance)) {
      hit = h;
      found = true;
    }
  });
  return found;
}

void Physics::RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance, uint32_t layerMask) {
  hits.clear();
  Engine::Current().scenes().lists().ForEachLive<Collider>(ComponentList::Colliders, [&](const Collider& col) {
    const GameObject& go = col.gameObject();
    const int layer = go.layer();
    if (layer < 0 || layer > 31 || !(layerMask & (1u << layer))) return;
    RaycastHit h;
    if (col.Raycast(ray, maxDistance, h)) hits.push_back(h);
  });
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

glm::vec3 Physics::gravity() { return g_gravity; }
// Sleeping bodies are not woken, so they ignore the new value until something wakes them.
void Physics::SetGravity(const glm::vec3& g) { g_gravity = g; }

}  // namespace engine
