#pragma once
// Direct-fire units: machine guns, snipers, anti-tank teams, jeeps, assault
// and anti-tank guns. They fire bursts of projectiles along straight lines;
// the subclasses add a turret, passengers and grenades.

#include <cstdint>

#include "game/base_unit.h"

namespace game {

class ProjectileSpawnerUnit : public BaseUnit {
 public:
  int32_t _fireCount = 0;  // shots fired in the current burst

  static ProjectileSpawnerUnit* Create();

  void Init(int32_t id, const d2::Vector& pos, SIDE side, const Props* props, IUnitView* view) override;
  void OnInitEnd() override { SetState(STATE::STOP); }
  void OnStart() override { SetState(STATE::MOVE); }
  // The burst rhythm with SpawnProjectile as its shot.
  void Attack() override;
  // One shot: decides the hit unit, the end point and immediacy, and queues
  // the projectile at the muzzle.
  void SpawnProjectile();
  void DestroyUnit() override;

  // Squared distance under which a shot hits its target at once, unaimed.
  static constexpr int32_t POINT_BLANK_POW2 = 72200;
};

}  // namespace game
