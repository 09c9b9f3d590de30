/*
 * Runs a vehicle view whose turret turns apart from its hull. Awake resolves the turret and its
 * muzzle, OnInit chooses the muzzle effect, and OnRotate and OnAttack both turn the parts through
 * the two-argument SetRotation. Recoil, sound, smoke and death come from VehicleViewBase.
 */
#include "view/vehicle_turret_controller.h"

#include "engine/game_object.h"
#include "game/base_unit.h"
#include "view/str.h"
#include "view/util.h"
#include "view/view_parts.h"

void VehicleTurretController::Awake() {
  SetUpCommon();
  engine::GameObject* turret = _turretObj.Resolve(*this);
  _turret = turret != nullptr ? &turret->transform() : nullptr;
  // Without a turret the muzzle stays null too, so SpawnAt shows no flash and SetRotation turns
  // the hull alone.
  _firePoint = turret != nullptr ? view_parts::ChildTransform(*turret, "FirePoint") : nullptr;
}

void VehicleTurretController::OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) {
  UnitController::OnInit(unit, pos, rotation, altitude);
  switch (unit->AttackType()) {
    case game::ATTACK_TYPE::C:
    case game::ATTACK_TYPE::E: {
      const game::UID uid = unit->Uid();
      const bool light = uid == game::UID::U_GreyHound || uid == game::UID::G_Puma || uid == game::UID::G_Sdkfz222;
      _fireParticle = view_parts::Effect(light ? Str::CannonShot : Str::CannonHeavyShot);
      break;
    }
    case game::ATTACK_TYPE::G:
      _fireParticle = view_parts::Effect(Str::GunShot);
      break;
    default:
      break;
  }
  InitAfterFireParticle();
}

void VehicleTurretController::OnRotate(int rotation, int turretRotation) { SetRotation(rotation, turretRotation); }

void VehicleTurretController::SetRotation(int rotation, int turretRotation) {
  transform().SetRotation(Util::ToQuaternion(rotation));
  // Set after the hull: turning the parent carries the turret along, and this world rotation
  // corrects that. With rotation 9000 and turretRotation 0 the hull faces +z and the turret +x.
  if (_turret != nullptr) _turret->SetRotation(Util::ToQuaternion(turretRotation));
}

void VehicleTurretController::OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) {
  (void)fireAngle;
  (void)fireCount;
  // Turned first, so that the flash takes the muzzle's new pose.
  SetRotation(rotation, turretRotation);
  const game::ATTACK_TYPE type = _unit->AttackType();
  if (type == game::ATTACK_TYPE::C || type == game::ATTACK_TYPE::E || type == game::ATTACK_TYPE::G) {
    view_parts::SpawnAt(_fireParticle, _firePoint);
  }
  RecoilAndSound();
}
