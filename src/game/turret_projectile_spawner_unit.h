#pragma once
// Tanks and armoured cars: while standing, the turret turns alone towards
// the target; while moving, the body turns and the turret follows it.

#include "game/projectile_spawner_unit.h"

namespace game {

class TurretProjectileSpawnerUnit final : public ProjectileSpawnerUnit {
 public:
  static TurretProjectileSpawnerUnit* Create();

  bool RotateToTarget() override;
  // The muzzle offset turns with the turret.
  void GetFirePos(d2::Vector& firePos) override;
  void DestroyUnit() override;
};

}  // namespace game
