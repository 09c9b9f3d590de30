#include "view/vehicle_controller.h"

#include "engine/game_object.h"
#include "engine/physics.h"
#include "game/base_unit.h"
#include "sound/sound_manager.h"
#include "view/bomb_crater_controller.h"
#include "view/brown_smoke.h"
#include "view/camera_shake.h"
#include "view/figure_joints.h"
#include "view/my_pool.h"
#include "view/ragdoll_body.h"
#include "view/ragdoll_controller.h"
#include "view/rebounder.h"
#include "view/str.h"
#include "view/view_parts.h"

void VehicleViewBase::SetUpCommon() {
  SetAllRenderers();
  _rebounder = GetComponent<Rebounder>();
  _obstacles.clear();
  gameObject().GetComponentsInChildren<RagdollObstacle>(_obstacles, true);
}

void VehicleViewBase::ThrowCrew() {
  const int32_t id = _unit->Id();
  bool thrown = false;
  const glm::vec3 centre = transform().position();
  for (const engine::PartRef& ref : _crewSeats) {
    engine::GameObject* seat = ref.Resolve(*this);
    if (seat == nullptr) continue;
    engine::GameObject* body = RagDollController::Spawn(*seat, id, _ragdoll);
    if (body == nullptr) return;
    thrown = true;
    // He leaves as he sat: the seat figure's bones give the ragdoll's.
    engine::Transform* from = &seat->transform();
    if (engine::Transform* figure = body->transform().Find("ToonSoldier")) {
      for (const char* path : figure::kJointPaths) {
        engine::Transform* a = from->Find(path);
        engine::Transform* b = figure->Find(path);
        if (a == nullptr || b == nullptr) continue;
        b->SetLocalRotation(a->localRotation());
        b->SetLocalPosition(a->localPosition());
      }
    }
    glm::vec3 away = seat->transform().position() - centre;
    away.y = 0;
    auto* controller = body->GetComponent<RagDollController>();
    if (controller != nullptr && controller->_rb != nullptr && glm::length(away) > 0.05f) {
      controller->_rb->AddForce(glm::normalize(away) * CREW_SPREAD, engine::ForceMode::VelocityChange);
    }
  }
  if (!thrown) RagDollController::Spawn(gameObject(), id, _ragdoll);
}

void VehicleViewBase::InitAfterFireParticle() {
  _dieParticle = view_parts::Effect(Str::VehicleExplosion);
  if (engine::GameObject* part = _throwObject.Resolve(*this)) {
    if (!_deadObj) _deadObj.Make().Prepare(part);
    _deadObj->OnInit();
  }
  for (RagdollObstacle* obstacle : _obstacles) obstacle->SetEnabled(true);
  engine::GameObject* smoke = BrownSmoke::Create(gameObject());
  _brownSmoke = smoke != nullptr ? smoke->GetComponent<BrownSmoke>() : nullptr;
  if (_brownSmoke != nullptr) _brownSmoke->Stop();
}

void VehicleViewBase::RecoilAndSound() {
  if (_rebounder != nullptr) _rebounder->StartRebound();
  if (_unit->State() == game::STATE::STOP || _fireSoundEveryTime) {
    SoundManager::Play(_unit->Uid(), SoundManager::TYPE::FIRE, transform().position());
  }
}

void VehicleViewBase::OnDie(game::ATTACK_TYPE attackType) {
  (void)attackType;
  engine::Transform& t = transform();
  view_parts::SpawnAt(_dieParticle, &t);
  if (engine::GameObject* fire = view_parts::Effect(Str::VehicleFire)) {
    MyPool::Instantiate(fire, t.position(), glm::quat(1, 0, 0, 0));
  }
  Hide();
  for (RagdollObstacle* obstacle : _obstacles) obstacle->SetEnabled(false);
  if (_deadObj) _deadObj->OnDie(t.position(), _unit->Id());
  if (!_ragdoll.empty()) ThrowCrew();
  BombCraterController::Create(t.position());
  SoundManager::Play(_unit->Uid(), SoundManager::TYPE::DIE, transform().position());
  if (CameraShake* shake = CameraShake::Instance()) shake->ShakeTiny();
  if (_brownSmoke != nullptr) {
    _brownSmoke->Release();
    _brownSmoke = nullptr;
  }
}

void VehicleViewBase::OnDestroyUnit() {
  Release();
  if (_deadObj) _deadObj->OnDestroyUnit();
}

void VehicleViewBase::OnSetState(game::STATE state) {
  if (state == game::STATE::MOVE) {
    SoundManager::PlaySingleton(_unit->Uid(), SoundManager::TYPE::MOVE, _unit->Id());
    if (_brownSmoke != nullptr) _brownSmoke->Play();
  } else {
    SoundManager::StopSingleton(_unit->Uid(), SoundManager::TYPE::MOVE, _unit->Id());
    if (_brownSmoke != nullptr) _brownSmoke->Stop();
  }
}

void VehicleController::Awake() {
  SetUpCommon();
  _firePoint = view_parts::ChildTransform(gameObject(), "FirePoint");
}

void VehicleController::OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) {
  UnitController::OnInit(unit, pos, rotation, altitude);
  switch (unit->AttackType()) {
    case game::ATTACK_TYPE::C:
      _fireParticle = view_parts::Effect(Str::CannonHeavyShot);
      break;
    case game::ATTACK_TYPE::E:
      _fireParticle = view_parts::Effect(unit->MultiFireSize() == 1 ? Str::CannonHeavyShot : Str::RocketShot);
      break;
    case game::ATTACK_TYPE::G:
      _fireParticle = view_parts::Effect(Str::GunShotMulti);
      break;
    // Other attack types leave _fireParticle alone; OnAttack spawns no flash for them.
    default:
      break;
  }
  InitAfterFireParticle();
}

void VehicleController::OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) {
  (void)turretRotation;
  (void)fireAngle;
  SetRotation(rotation);
  const game::ATTACK_TYPE type = _unit->AttackType();
  // Type G flashes at fireCount 0 only, so shots counted 1 and up add none; types C and E flash at
  // every shot.
  if (type == game::ATTACK_TYPE::C || type == game::ATTACK_TYPE::E || (type == game::ATTACK_TYPE::G && fireCount == 0)) {
    view_parts::SpawnAt(_fireParticle, _firePoint);
  }
  RecoilAndSound();
}
