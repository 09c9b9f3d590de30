#pragma once
// Riflemen and sub-machine gunners: they fire bursts like any direct-fire
// unit, and while they carry grenades each attack first draws whether to
// throw one instead (more often against vehicles than against soldiers).

#include <cstdint>

#include "game/projectile_spawner_unit.h"

namespace game {

class SoldierGrenadeUnit final : public ProjectileSpawnerUnit {
 public:
  enum class ATTACK_MODE : int32_t { NONE = 0, GUN = 1, GRENADE = 2 };

  // Chance in percent of a throw against an L or M target, and against any
  // other target.
  static constexpr int32_t MACHINE_RATIO = 70;
  static constexpr int32_t HUMAN_RATIO = 20;

  ATTACK_MODE _attackMode = ATTACK_MODE::NONE;
  d2::Vector _targetPos2;  // the grenade's aim point
  int32_t _grenadeCount = 0;  // grenades thrown
  // The grenade's record and damage; null when the table has no record for
  // _arm2uid, and the soldier then never throws.
  const Props* _grenadeProps = nullptr;
  const Damage* _grenadeDamage = nullptr;

  static SoldierGrenadeUnit* Create();

  void Init(int32_t id, const d2::Vector& pos, SIDE side, const Props* props, IUnitView* view) override;
  void Attack() override;
  void AttackGun();
  void AttackGrenade();
  // The wind-up of a throw.
  void SpawnBallistic();
  void OnAttack() override;
  // Waits out the wind-up, then throws.
  void OnAttack2() override;
  void OnCool() override;
  void DestroyUnit() override;
};

}  // namespace game
