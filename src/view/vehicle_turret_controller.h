#pragma once
// The view of a vehicle with a turret that turns on its own: the hull
// follows the unit's rotation and the turret its absolute turret rotation,
// independently, and the muzzle is on the turret. Every shot flashes, also
// each shot of a machine-gun burst.
//
// Template data: as VehicleController, plus _turretObj, the child path of
// the turret; "FirePoint" is a child of the turret.

#include "view/vehicle_controller.h"

class VehicleTurretController : public engine::ComponentOf<VehicleTurretController, VehicleViewBase> {
 public:
  engine::PartRef _turretObj;
  engine::Transform* _turret = nullptr;

  void OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) override;
  void OnRotate(int rotation, int turretRotation) override;
  void OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) override;
  // Hull and turret world rotations; turretRotation is absolute, not
  // relative to the hull.
  void SetRotation(int rotation, int turretRotation);
  using UnitController::SetRotation;

 protected:
  void Awake() override;
};
