#include "content/templates/unit_templates.h"

#include <string>
#include <vector>

#include "content/effects/effect_templates.h"
#include "content/models/unit_models.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/renderers.h"
#include "game/stat.h"
#include "engine/resources.h"
#include "view/ballistic_controller.h"
#include "view/field_gun_controller.h"
#include "view/gun_projectile_controller.h"
#include "view/figure_joints.h"
#include "view/ragdoll_body.h"
#include "view/ragdoll_controller.h"
#include "view/rebounder.h"
#include "view/soldier_controller.h"
#include "view/soldier_mortar_controller.h"
#include "view/str.h"
#include "view/vehicle_turret_controller.h"

namespace content {
namespace {

using engine::GameObject;
using game::UID;

// The child path of part from root; unset when part is null or not under
// root.
engine::PartRef PathFrom(const GameObject& root, const GameObject* part) {
  if (part == nullptr) return {};
  std::string path;
  for (const engine::Transform* t = &part->transform(); t != &root.transform(); t = t->parent()) {
    // The walk went past the top of the tree without meeting root, so the part belongs elsewhere.
    if (t == nullptr) return {};
    // Names are put in front while climbing: for Barrel under Turret under root, the path is first
    // "Barrel", then "Turret/Barrel". Siblings with the same name yield the same path, so parts
    // need distinct names.
    path = path.empty() ? t->gameObject().name() : t->gameObject().name() + "/" + path;
  }
  return engine::PartRef(path);
}

std::vector<engine::PartRef> PathsFrom(const GameObject& root, const std::vector<GameObject*>& parts) {
  std::vector<engine::PartRef> paths;
  for (const GameObject* part : parts) {
    engine::PartRef ref = PathFrom(root, part);
    // Unset parts are dropped rather than kept as gaps, so positions in the result can differ from
    // those in parts.
    if (ref.isSet()) paths.push_back(ref);
  }
  return paths;
}

// R is the recoil component, Rebounder or Rebounder2. A model without a recoil target gets none,
// and one that names no separate invoker uses the target for both.
template <typename R>
void AddRecoil(GameObject& root, const ModelParts& parts) {
  if (parts.recoilTarget == nullptr) return;
  auto* recoil = root.AddComponent<R>();
  recoil->_target = PathFrom(root, parts.recoilTarget);
  recoil->_invoker = PathFrom(root, parts.recoilInvoker != nullptr ? parts.recoilInvoker : parts.recoilTarget);
}

// Vehicles whose turret turns on its own (the simulation's turret units).
bool HasTurretView(UID uid) {
  switch (uid) {
    case UID::U_GreyHound:
    case UID::U_Wolverine:
    case UID::U_Sherman:
    case UID::U_FireFly:
    case UID::U_Pershing:
    case UID::G_Sdkfz222:
    case UID::G_Puma:
    case UID::G_PanzerIV:
    case UID::G_Panther:
    case UID::G_Tiger:
      return true;
    // A new turreted vehicle must be listed above, or it gets the plain vehicle view even when its
    // model has a turret.
    default:
      return false;
  }
}

// Launchers that fire salvoes: each round of a salvo is heard.
bool SoundsEveryShot(UID uid) {
  switch (uid) {
    case UID::U_Calliope:
    case UID::U_Priest:
    case UID::G_StrumTiger:
    case UID::G_Wespe:
    case UID::U_GMC:
    case UID::G_Sig33:
      return true;
    default:
      return false;
  }
}

// Infantry, the grenadiers (7 and 14: soldiers who lob grenade shells)
// among them.
bool IsSoldier(UID uid) {
  const int v = static_cast<int>(uid);
  // Depends on the numeric order of the enum. AddUnitView asks this before its switch, so an id
  // from 1 to 14 never reaches a case there.
  return v >= 1 && v <= 14;
}

// The crew figures a vehicle's model shows (seated in an open body or
// standing in an open turret): every object under root that is a figure's
// root, in the tree's order.
void FindCrew(const GameObject& root, const GameObject& at, std::vector<engine::PartRef>& seats) {
  for (engine::Transform* child : at.transform().children()) {
    const GameObject& object = child->gameObject();
    if (child->Find(figure::kJointPaths[figure::kPelvis]) != nullptr) {
      seats.push_back(PathFrom(root, &object));
    } else {
      FindCrew(root, object, seats);
    }
  }
}

// A box round the part's own mesh that thrown bodies lie against; none for
// a part without one.
void AddObstacle(GameObject* part) {
  if (part == nullptr) return;
  const auto* renderer = part->GetComponent<engine::MeshRenderer>();
  if (renderer == nullptr || !renderer->mesh) return;
  const engine::Bounds& b = renderer->mesh->bounds();
  auto* obstacle = part->AddComponent<RagdollObstacle>();
  obstacle->center = (b.min + b.max) * 0.5f;
  obstacle->size = glm::max(b.max - b.min, glm::vec3(0.05f));
}

void AddVehicleView(GameObject& root, UID uid, const ModelParts& parts) {
  VehicleViewBase* view;
  if (HasTurretView(uid) && parts.turret != nullptr) {
    auto* turret = root.AddComponent<VehicleTurretController>();
    turret->_turretObj = PathFrom(root, parts.turret);
    view = turret;
  } else {
    view = root.AddComponent<VehicleController>();
  }
  view->_objs = PathsFrom(root, parts.objs);
  view->_ragdoll = parts.ragdoll;
  FindCrew(root, root, view->_crewSeats);
  // A crew that shows is thrown out, even where the model names no ragdoll
  // (the armoured cars' commanders standing in their open turrets).
  if (view->_ragdoll.empty() && !view->_crewSeats.empty()) {
    view->_ragdoll = game::NationOf(uid) == game::NATION::GER ? Str::G_RagdollA : Str::U_RagdollA;
  }
  // The hull (the first part shown) and the turret keep bodies out.
  if (!parts.objs.empty()) AddObstacle(parts.objs.front());
  AddObstacle(parts.turret);
  view->_throwObject = PathFrom(root, parts.throwObject);
  view->_fireSoundEveryTime = SoundsEveryShot(uid);
  AddRecoil<Rebounder>(root, parts);
}

void AddShellView(GameObject& root, BallisticController::TYPE type, const ModelParts& parts) {
  auto* view = root.AddComponent<BallisticController>();
  view->_type = type;
  view->_objs = PathsFrom(root, parts.objs);
}

}  // namespace

// Expects the model to be built under root already, since the paths are worked out from the
// finished tree.
void AddUnitView(GameObject& root, UID uid, const ModelParts& parts) {
  if (IsSoldier(uid)) {
    auto* view = root.AddComponent<SoldierController>();
    view->_objs = PathsFrom(root, parts.objs);
    view->_ragdoll = parts.ragdoll;
    return;
  }
  switch (uid) {
    case UID::U_Mortar: {
      auto* view = root.AddComponent<SoldierMortarController>();
      view->_objs = PathsFrom(root, parts.objs);
      view->_ragdoll = parts.ragdoll;
      view->_mortarStop = PathFrom(root, parts.mortarStop);
      view->_mortarMove = PathFrom(root, parts.mortarMove);
      AddRecoil<Rebounder2>(root, parts);
      return;
    }
    case UID::G_Pak40:
    case UID::U_GMC:
    case UID::G_Sig33:
      // The model decides here: with a crew the gun gets the field gun view and Rebounder2,
      // without one it is set up as a vehicle with Rebounder.
      if (!parts.crew.empty()) {
        auto* view = root.AddComponent<FieldGunController>();
        view->_objs = PathsFrom(root, parts.objs);
        view->_soldiers = PathsFrom(root, parts.crew);
        view->_shadows = PathsFrom(root, parts.crewShadows);
        AddRecoil<Rebounder2>(root, parts);
        return;
      }
      return AddVehicleView(root, uid, parts);
    case UID::GunProjectile:
      root.AddComponent<GunProjectileController>();
      return;
    case UID::CannonProjectile:
      root.AddComponent<CannonProjectileController>();
      return;
    case UID::RocketProjectile:
      root.AddComponent<RocketProjectileController>();
      return;
    case UID::U_GrenadeShell:
    case UID::G_GrenadeShell:
      return AddShellView(root, BallisticController::TYPE::GRENADE, parts);
    case UID::MortarShell:
      return AddShellView(root, BallisticController::TYPE::MORTAR, parts);
    case UID::CannonBallistic:
      return AddShellView(root, BallisticController::TYPE::HOWITZER, parts);
    default:
      // Any id without a case lands here, so a new projectile or shell kind needs its own case or
      // it would be given a vehicle view.
      return AddVehicleView(root, uid, parts);
  }
}

// The inner call runs first, as an argument, so the model exists before its view is attached.
void BuildUnitTemplate(GameObject& root, UID uid) { AddUnitView(root, uid, BuildUnitModel(root, uid)); }

void RegisterTemplates() {
  for (int value = 1; value <= 43; ++value) {
    const auto uid = static_cast<UID>(value);
    engine::Templates::AddBuilder("Prefabs/" + game::ToString(uid),
                                  [uid](GameObject& root) { BuildUnitTemplate(root, uid); });
  }
  for (const char* name : {Str::G_RagdollA, Str::G_RagdollB, Str::U_RagdollA, Str::U_RagdollB}) {
    const std::string ragdoll = name;
    engine::Templates::AddBuilder("Prefabs/" + ragdoll, [ragdoll](GameObject& root) {
      BuildRagdollModel(root, ragdoll);
      root.AddComponent<RagDollController>();
    });
  }
  // The battlefield effects and the bomb crater.
  effects::RegisterEffectTemplates();
}

}  // namespace content
