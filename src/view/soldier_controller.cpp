#include "view/soldier_controller.h"

#include "engine/animator.h"
#include "engine/game_object.h"
#include "game/base_unit.h"
#include "sound/sound_manager.h"
#include "view/view_parts.h"
#include "view/ragdoll_controller.h"
#include "view/str.h"
#include "view/util.h"

void SoldierController::Awake() {
  // Must run before OnInit, whose Show call works on the renderers collected here.
  SetAllRenderers();
  _anim = view_parts::FindAnimator(gameObject());
  _shadow = view_parts::Child(gameObject(), "Shadow");
  engine::GameObject* firePoint = view_parts::Child(gameObject(), "FirePoint");
  _firePoint = firePoint != nullptr ? &firePoint->transform() : nullptr;
}

void SoldierController::OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) {
  UnitController::OnInit(unit, pos, rotation, altitude);
  // OnDie switches the shadow off, so a copy taken from the pool again needs it back on.
  if (_shadow != nullptr) _shadow->SetActive(true);
  switch (unit->AttackType()) {
    case game::ATTACK_TYPE::G:
      // The effect follows the burst size: a size of 1 takes the single-shot flash, any other size
      // the automatic one.
      _fireParticle = view_parts::Effect(unit->MultiFireSize() == 1 ? Str::GunShot : Str::GunShotMulti);
      break;
    case game::ATTACK_TYPE::S:
      _fireParticle = view_parts::Effect(Str::GunShot);
      break;
    case game::ATTACK_TYPE::C:
      _fireParticle = view_parts::Effect(Str::RocketShot);
      break;
    default:
      // Other attack types leave _fireParticle as it was; OnAttack does not spawn it for them.
      break;
  }
  if (!_objs.empty()) {
    if (engine::GameObject* figure = _objs.front().Resolve(*this)) {
      figure->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    }
  }
}

void SoldierController::OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) {
  (void)turretRotation;
  (void)fireAngle;
  SetRotation(rotation);
  const game::ATTACK_TYPE type = _unit->AttackType();
  if ((fireCount == 0 && type == game::ATTACK_TYPE::G) || type == game::ATTACK_TYPE::S ||
      type == game::ATTACK_TYPE::C) {
    view_parts::SpawnAt(_fireParticle, _firePoint);
  }
  if (_unit->State() == game::STATE::STOP) SoundManager::Play(_unit->Uid(), SoundManager::TYPE::FIRE, transform().position());
}

void SoldierController::OnDie(game::ATTACK_TYPE attackType) {
  if (_shadow != nullptr) _shadow->SetActive(false);
  if (attackType == game::ATTACK_TYPE::E) {
    // Hide only disables renderers, so the object keeps its transform and Spawn can still take the
    // pose from it. If the ragdoll template is missing, the body simply disappears.
    Hide();
    RagDollController::Spawn(gameObject(), _unit->Id(), _ragdoll);
  } else {
    view_parts::Play(_anim, GetDeathAnim());
  }
}

void SoldierController::OnSetState(game::STATE state) {
  switch (state) {
    case game::STATE::MOVE:
      view_parts::PlayOutOfStep(_anim, "guard_run");
      break;
    case game::STATE::STOP:
      view_parts::Play(_anim, "combat_idle");
      break;
    case game::STATE::ATTACK:
      view_parts::Play(_anim, "combat_shoot");
      break;
    case game::STATE::ATTACK2:
      view_parts::Play(_anim, "combat_throw");
      break;
    default:
      break;
  }
}

// The index must stay within 0 to 2; the 3 has to follow the size of _deaths.
const char* SoldierController::GetDeathAnim() { return _deaths[static_cast<size_t>(Util::SysRandNext(0, 3))]; }
