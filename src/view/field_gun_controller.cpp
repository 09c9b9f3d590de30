#include "view/field_gun_controller.h"

#include "engine/animator.h"
#include "engine/game_object.h"
#include "game/base_unit.h"
#include "sound/sound_manager.h"
#include "view/my_pool.h"
#include "view/rebounder.h"
#include "view/str.h"
#include "view/util.h"
#include "view/view_parts.h"

void FieldGunController::Awake() {
  SetAllRenderers();
  _firePoint = view_parts::ChildTransform(gameObject(), "FirePoint");
  _rebounder2 = GetComponent<Rebounder2>();
  _anims.clear();
  for (const engine::PartRef& soldier : _soldiers) {
    engine::GameObject* figure = soldier.Resolve(*this);
    // A figure without an animator still gets a null entry, so that _anims keeps the order of
    // _soldiers and its front stays the first crew member.
    _anims.push_back(figure != nullptr ? view_parts::FindAnimator(*figure) : nullptr);
  }
}

void FieldGunController::SetShadows(bool shown) {
  for (const engine::PartRef& shadow : _shadows) {
    if (engine::GameObject* object = shadow.Resolve(*this)) object->SetActive(shown);
  }
}

void FieldGunController::OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) {
  UnitController::OnInit(unit, pos, rotation, altitude);
  // A copy reused from the pool had its crew's shadows put out at the death
  // of its previous gun.
  SetShadows(true);
  _fireParticle = view_parts::Effect(Str::CannonShot);
  _dieParticle = view_parts::Effect(Str::VehicleExplosion);
}

void FieldGunController::OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) {
  UnitController::OnAttack(rotation, turretRotation, fireAngle, fireCount);
  view_parts::SpawnAt(_fireParticle, _firePoint);
  if (_rebounder2 != nullptr) _rebounder2->StartRebound();
  if (_unit->State() == game::STATE::STOP) SoundManager::Play(_unit->Uid(), SoundManager::TYPE::FIRE, transform().position());
}

void FieldGunController::OnDie(game::ATTACK_TYPE attackType) {
  (void)attackType;
  view_parts::SpawnAt(_dieParticle, &transform());
  Hide();
  SetShadows(false);
  for (engine::Animator* anim : _anims) view_parts::Play(anim, GetDeathAnim());
  SoundManager::Play(_unit->Uid(), SoundManager::TYPE::DIE, transform().position());
}

void FieldGunController::OnSetState(game::STATE state) {
  switch (state) {
    case game::STATE::ATTACK:
      if (!_anims.empty()) view_parts::Play(_anims.front(), "combat_shoot");
      break;
    case game::STATE::STOP:
      for (engine::Animator* anim : _anims) view_parts::Play(anim, "combat_idle");
      break;
    case game::STATE::MOVE:
      for (engine::Animator* anim : _anims) view_parts::PlayOutOfStep(anim, "guard_run");
      break;
    // Any other state leaves the running animations as they are.
    default:
      break;
  }
}

// The index must stay within 0 to 2, since _deaths holds three names.
const char* FieldGunController::GetDeathAnim() { return _deaths[static_cast<size_t>(Util::SysRandNext(0, 3))]; }
