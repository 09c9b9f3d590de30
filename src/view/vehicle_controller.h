#pragma once
// The view of a vehicle whose weapon turns with the hull (and, through
// VehicleTurretController, of one with a turret of its own): muzzle effects,
// recoil and firing sound; exhaust smoke and engine noise while it moves;
// on destruction an explosion, a burning wreck, a crater, the thrown part,
// the crew's ragdolls and a small camera shake.
//
// Template data: _throwObject (child path of the part thrown off, or
// unset), _fireSoundEveryTime, _ragdoll, _crewSeats, and optionally a
// Rebounder on the view object. A child "FirePoint" marks the muzzle.
//
// The crew: a vehicle whose model shows its crew (the figures at
// _crewSeats) throws one ragdoll of _ragdoll per figure, each from its seat
// and in its seated pose, spread a little away from the vehicle's centre;
// one without seats throws the one ragdoll from its own position. While the
// vehicle lives its RagdollObstacle boxes keep bodies out of it; they go
// with the vehicle at its death.

#include <vector>

#include "engine/component.h"
#include "view/dead_object.h"
#include "view/unit_controller.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class BrownSmoke;
class RagdollObstacle;
class Rebounder;

// What both vehicle views share: the death sequence, the smoke and the
// engine noise. Not placed on templates itself.
class VehicleViewBase : public UnitController {
 public:
  engine::PartRef _throwObject;
  std::vector<engine::PartRef> _crewSeats;  // the crew figures' roots
  bool _fireSoundEveryTime = false;
  engine::GameObject* _fireParticle = nullptr;
  engine::GameObject* _dieParticle = nullptr;
  engine::Transform* _firePoint = nullptr;
  DeadObjectSlot _deadObj;
  Rebounder* _rebounder = nullptr;
  BrownSmoke* _brownSmoke = nullptr;
  std::vector<RagdollObstacle*> _obstacles;  // this view's own, found at set-up

  // Horizontal speed (m/s) a thrown crewman gets away from the vehicle's
  // centre on top of the explosion's push, so that a crew lands apart.
  static constexpr float CREW_SPREAD = 1.5f;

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
  void ThrowCrew();
};

class VehicleController : public engine::ComponentOf<VehicleController, VehicleViewBase> {
 public:
  void OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) override;
  void OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) override;

 protected:
  void Awake() override;
};
