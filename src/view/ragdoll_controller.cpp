#include "view/ragdoll_controller.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "view/die_pos.h"
#include "view/ragdoll_body.h"
#include "view/res.h"
#include "view/view_constant.h"

namespace {

std::vector<RagDollController*>& AliveList() {
  static std::vector<RagDollController*> alive;
  return alive;
}

}  // namespace

const std::vector<RagDollController*>& RagDollController::Alive() { return AliveList(); }

engine::GameObject* RagDollController::Spawn(engine::GameObject& at, int32_t unitId, const std::string& ragdollName) {
  engine::GameObject* original = Res::GetTemplate(ragdollName);
  if (original == nullptr) return nullptr;
  auto& alive = AliveList();
  // Every body in flight was thrown in this very frame: a newer one would
  // only put out one of the same age, made and removed for nothing.
  if (alive.size() >= MAX_ALIVE && alive.front()->_frame == engine::Time::frameCount()) return nullptr;
  while (alive.size() >= MAX_ALIVE) {
    RagDollController* oldest = alive.front();
    alive.erase(alive.begin());
    engine::GameObject::Destroy(&oldest->gameObject());
  }
  engine::GameObject* copy =
      engine::GameObject::Instantiate(*original, at.transform().position(), at.transform().rotation());
  if (auto* ragdoll = copy->GetComponent<RagDollController>()) ragdoll->Init(unitId);
  return copy;
}

void RagDollController::Awake() {
  engine::Transform* pelvis = transform().Find(PELVIS_PATH);
  _rb = pelvis != nullptr ? pelvis->gameObject().GetComponent<engine::Rigidbody>() : nullptr;
}

void RagDollController::Init(int32_t unitId) {
  if (_rb != nullptr) {
    _rb->AddExplosionForce(VIEW_CONSTANT::EXPLOSION_POWER, DiePos::Get(transform().position(), unitId),
                           VIEW_CONSTANT::EXPLOSION_RADIUS, VIEW_CONSTANT::EXPLOSION_UPWARDSMODIFIER,
                           engine::ForceMode::Impulse);
  }
  _initTime = engine::Time::fixedTime();
  _frame = engine::Time::frameCount();
  auto& alive = AliveList();
  if (std::find(alive.begin(), alive.end(), this) == alive.end()) alive.push_back(this);
  if (auto* body = GetComponent<RagdollBody>()) body->Throw();
}

void RagDollController::FixedUpdate() {
  // _initTime is 0 until Init runs, so a copy without Init goes once the clock passes 3.
  if (engine::Time::fixedTime() > _initTime + LIFE_TIME) engine::GameObject::Destroy(&gameObject());
}

void RagDollController::OnDestroy() { Forget(); }

RagDollController::~RagDollController() { Forget(); }

void RagDollController::Forget() {
  auto& alive = AliveList();
  alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
}
