#include "view/soldier_mortar_controller.h"

#include "engine/animator.h"
#include "engine/game_object.h"
#include "game/base_unit.h"
#include "sound/sound_manager.h"
#include "view/ragdoll_controller.h"
#include "view/rebounder.h"
#include "view/str.h"
#include "view/util.h"
#include "view/view_parts.h"

void SoldierMortarController::Awake() {
  SetAllRenderers();
  _anim = view_parts::FindAnimator(gameObject());
  _shadow = view_parts::Child(gameObject(), "Shadow");
  _firePoint = view_parts::ChildTransform(gameObject(), "FirePoint");
  _rebounder2 = GetComponent<Rebounder2>();
  // Starts with the weapon set up, so that the two models do not show together before the first
  // state call.
  SetUp(true);
}

void SoldierMortarController::SetUp(bool standing) {
  // The models are exclusive: one is active exactly when the other is not. Each is resolved
  // separately, so a template may lack either.
  if (engine::GameObject* stop = _mortarStop.Resolve(*this)) stop->SetActive(standing);
  if (engine::GameObject* move = _mortarMove.Resolve(*this)) move->SetActive(!standing);
}

void SoldierMortarController::OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) {
  UnitController::OnInit(unit, pos, rotation, altitude);
  if (_shadow != nullptr) _shadow->SetActive(true);
  _fireParticle = view_parts::Effect(Str::CannonShot);
}

void SoldierMortarController::OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) {
  (void)turretRotation;
  (void)fireAngle;
  (void)fireCount;
  SetRotation(rotation);
  view_parts::SpawnAt(_fireParticle, _firePoint);
  if (_unit->State() == game::STATE::STOP) SoundManager::Play(_unit->Uid(), SoundManager::TYPE::FIRE, transform().position());
  if (_rebounder2 != nullptr) _rebounder2->StartRebound();
}

void SoldierMortarController::OnDie(game::ATTACK_TYPE attackType) {
  if (_shadow != nullptr) _shadow->SetActive(false);
  if (attackType == game::ATTACK_TYPE::E) {
    Hide();
    // The ragdoll takes its pose from this object, which is hidden but still in place.
    RagDollController::Spawn(gameObject(), _unit->Id(), _ragdoll);
  } else {
    view_parts::Play(_anim, GetDeathAnim());
  }
}

void SoldierMortarController::OnSetState(game::STATE state) {
  switch (state) {
    case game::STATE::MOVE:
      view_parts::PlayOutOfStep(_anim, "guard_run");
      SetUp(false);
      break;
    case game::STATE::STOP:
      view_parts::Play(_anim, "combat_idle");
      SetUp(true);
      break;
    case game::STATE::ATTACK:
      // Leaves the weapon models alone, so a team that attacks from STOP keeps the weapon set up.
      view_parts::Play(_anim, "combat_shoot");
      break;
    default:
      break;
  }
}

// The result is used as an index into three names, so it has to be 0, 1 or 2.
const char* SoldierMortarController::GetDeathAnim() { return _deaths[static_cast<size_t>(Util::SysRandNext(0, 3))]; }
