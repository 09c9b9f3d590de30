#pragma once
// The low-poly models of the unit kinds, the ragdolls and the crater: the
// visible half of every unit template. A builder adds child objects with
// meshes, shadows and animators under a template root and tells where the
// parts are that the view components need; the template assembly puts the
// view component on the root and wires those parts into it.
//
// Frame: y up, x right, the model faces engine +z at yaw 0; one engine unit
// is 100 simulation units, and a model's footprint follows the kind's width
// in the balance table so that what is seen collides where it is simulated.

#include <string>
#include <vector>

#include "game/enums.h"

namespace engine {
class GameObject;
}

namespace content {

// The parts a view component is wired to. Absent parts stay null or empty;
// each is also reachable under its name as a child path of the root.
struct ModelParts {
  std::vector<engine::GameObject*> objs;  // parts whose renderers are shown and hidden together
  engine::GameObject* shadow = nullptr;     // "Shadow" (soldiers and mortar teams)
  engine::GameObject* firePoint = nullptr;  // "FirePoint" (on the turret when there is one)
  engine::GameObject* turret = nullptr;     // the part that turns on its own
  engine::GameObject* throwObject = nullptr;  // the part thrown off when the unit is destroyed
  engine::GameObject* mortarStop = nullptr;   // the mortar set up
  engine::GameObject* mortarMove = nullptr;   // the mortar carried
  std::vector<engine::GameObject*> crew;         // crew figures of a gun, each with its animator
  std::vector<engine::GameObject*> crewShadows;  // their shadows, same order
  engine::GameObject* recoilInvoker = nullptr;   // its right-hand direction is the recoil axis
  engine::GameObject* recoilTarget = nullptr;    // the part that tilts on firing
  engine::GameObject* tracer = nullptr;          // "Tracer", with a trail renderer (projectiles)
  engine::GameObject* whiteSmoke = nullptr;      // "WhiteSmoke", with a particle system (rockets, shells)
  std::string ragdoll;                           // ragdoll thrown out on destruction, or empty
};

// Vehicles and guns are drawn far away with each part's mesh thinned on a
// grid of this cell (metres).
inline constexpr float kPartFarCell = 0.12f;

// Builds the model of a unit kind (1 to 43) under root. Figures carry an
// animator with the states "guard_run", "combat_idle", "combat_shoot",
// "combat_throw", "death1", "death2" and "death3".
ModelParts BuildUnitModel(engine::GameObject& root, game::UID uid);

// A ragdoll template ("G_RagdollA", "G_RagdollB", "U_RagdollA",
// "U_RagdollB"): a figure whose pelvis at "ToonSoldier/Bip001/Bip001 Pelvis"
// carries a rigid body and a box collider. Returns that pelvis.
engine::GameObject* BuildRagdollModel(engine::GameObject& root, const std::string& name);

// The crater decal of "Prefabs/BombCrater": a flat sprite on the ground.
void BuildCraterModel(engine::GameObject& root);

}  // namespace content
