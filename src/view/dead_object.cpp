#include "view/dead_object.h"

#include <limits>
#include <vector>

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "view/die_pos.h"
#include "view/ragdoll_body.h"
#include "view/view_constant.h"

namespace {

// The box around the meshes of a part, in the part's own space; a unit box
// when it has none.
void FitCollider(engine::GameObject& part, engine::BoxCollider& box) {
  std::vector<engine::MeshRenderer*> renderers;
  part.GetComponentsInChildren<engine::MeshRenderer>(renderers, true);
  glm::vec3 lo(std::numeric_limits<float>::max());
  // The negated max is the lowest float; numeric_limits::min() would be the smallest positive one
  // and break boxes lying wholly below zero.
  glm::vec3 hi(-std::numeric_limits<float>::max());
  bool any = false;
  const glm::mat4 toPart = part.transform().worldToLocalMatrix();
  for (const engine::MeshRenderer* renderer : renderers) {
    if (!renderer->mesh) continue;
    const engine::Bounds& b = renderer->mesh->bounds();
    const glm::mat4 m = toPart * renderer->transform().localToWorldMatrix();
    // Bits 0, 1 and 2 of the number pick max or min on x, y and z, so 5 is (max, min, max). All
    // eight corners are needed because a child mesh may be rotated against the part.
    for (int corner = 0; corner < 8; ++corner) {
      const glm::vec3 local((corner & 1) ? b.max.x : b.min.x, (corner & 2) ? b.max.y : b.min.y,
                            (corner & 4) ? b.max.z : b.min.z);
      const glm::vec3 p = glm::vec3(m * glm::vec4(local, 1.0f));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
      any = true;
    }
  }
  if (!any) return;
  box.center = (lo + hi) * 0.5f;
  // A flat mesh would give a box without thickness, so each side is at least 0.05.
  box.size = glm::max(hi - lo, glm::vec3(0.05f));
}

}  // namespace

void DeadObject::Prepare(engine::GameObject* throwObject) {
  if (throwObject == nullptr) return;
  _throwObject = throwObject;
  engine::GameObject* copy = engine::GameObject::Instantiate(*throwObject);
  _rb = copy->AddComponent<engine::Rigidbody>();
  _rb->mass = 1;
  auto* box = copy->AddComponent<engine::BoxCollider>();
  FitCollider(*copy, *box);
  // Bodies thrown with it lie against the piece, not inside it. The part
  // may bring its own obstacle from the vehicle (a turret's): the copy's
  // takes the collider's box and counts whatever the part's state was.
  auto* obstacle = copy->GetComponent<RagdollObstacle>();
  if (obstacle == nullptr) obstacle = copy->AddComponent<RagdollObstacle>();
  obstacle->center = box->center;
  obstacle->size = box->size;
  obstacle->SetEnabled(true);
  copy->SetActive(false);
  _deadObj = copy;
}

void DeadObject::OnInit() {
  if (engine::GameObject* part = _throwObject.Get()) part->SetActive(true);
  if (engine::GameObject* copy = _deadObj.Get()) copy->SetActive(false);
}

void DeadObject::OnDie(const glm::vec3& position, int32_t unitId) {
  engine::GameObject* part = _throwObject.Get();
  engine::GameObject* copy = _deadObj.Get();
  // _rb lives on the copy, so this check also guards its uses below.
  if (part == nullptr || copy == nullptr) return;
  // Unit id 3 gives 411 mod 8 = 3, the offset (7, -7), so the piece is pushed from that side.
  const glm::vec3 centre = DiePos::Get(position, unitId);
  copy->SetActive(true);
  copy->transform().SetPositionAndRotation(part->transform().position(), part->transform().rotation());
  copy->transform().SetLocalScale(part->transform().lossyScale());
  part->SetActive(false);
  // The copy may come back from an earlier flight; it starts this one still.
  _rb->velocity = glm::vec3(0);
  _rb->angularVelocity = glm::vec3(0);
  _rb->WakeUp();
  _rb->AddExplosionForce(VIEW_CONSTANT::EXPLOSION_POWER, centre, VIEW_CONSTANT::EXPLOSION_RADIUS,
                         VIEW_CONSTANT::EXPLOSION_UPWARDSMODIFIER, engine::ForceMode::Impulse);
}

void DeadObject::OnDestroyUnit() {
  // The part stays hidden here; the next OnInit shows it again.
  if (engine::GameObject* copy = _deadObj.Get()) copy->SetActive(false);
}
