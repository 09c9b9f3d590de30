#pragma once
// The view of a vehicle whose weapon turns with the hull (and, through
// VehicleTurretController, of one with a turret of its own): muzzle effects,
// recoil and firing sound; exhaust smoke and engine noise while it moves;
// on destruction an explosion, a burning wreck, a crater, the thrown part,
// the crew's ragdoll and a small camera shake.
//
// Template data: _throwObject (child path of the part thrown off, or
// unset), _fireSoundEveryTime, _ragdoll, and optionally a Rebounder on the
// view object. A child "FirePoint" marks the muzzle.

#include "engine/component.h"
#include "view/dead_object.h"
#include "view/unit_controller.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class BrownSmoke;
class Rebounder;

// What both vehicle views share: the death sequence, the smoke and the
// engine noise. Not placed on templates itself.
class VehicleViewBase : public UnitController {
 public:
  engine::PartRef _throwObject;
  bool _fireSoundEveryTime = false;
  engine::GameObject* _fireParticle = nullptr;
  engine::GameObject* _dieParticle = nullptr;
  engine::Transform* _firePoint = nullptr;
  DeadObjectSlot _deadObj;
  Rebounder* _rebounder = nullptr;
  BrownSmoke* _brownSmoke = nullptr;

  void OnDie(game::ATTACK_TYPE attackType) override;
  void OnDestroyUnit() override;
  void OnSetState(game::STATE state) override;

 protected:
  // From _dieParticle on: the wreck piece and a new exhaust smoke.
  void InitAfterFireParticle();
  // Recoil, then the firing sound at the first shot of a burst (every shot
  // with _fireSoundEveryTime).
  void RecoilAndSound();
  void SetUpCommon();
};

class VehicleController : public engine::ComponentOf<VehicleController, VehicleViewBase> {
 public:
  void OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) override;
  void OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) override;

 protected:
  void Awake() override;
};
