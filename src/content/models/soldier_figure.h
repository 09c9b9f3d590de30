#pragma once
// The soldier figure shared by infantry, mortar teams, gun crews and
// ragdolls, and its procedural animations.
//
// A figure is a small bone tree in the naming of the game's soldier rig:
//   <figure>/Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Head
//                                              /Bip001 L UpperArm/Bip001 L Forearm
//                                              /Bip001 R UpperArm/Bip001 R Forearm
//                                              /Weapon (when it holds one)
//                                 /Bip001 L Thigh/Bip001 L Calf
//                                 /Bip001 R Thigh/Bip001 R Calf
// Each bone carries its own low-poly mesh. The figure stands on y = 0
// facing +z, about 1.4 units tall and 0.5 across the shoulders.
//
// Animations are keyframed poses of those bones. A stance says which poses
// a weapon asks for (a rifle is aimed from the shoulder, a machine gun from
// a kneel, a launcher over the shoulder); the clips "guard_run",
// "combat_idle", "combat_shoot", "combat_throw", "death1", "death2" and
// "death3" exist for every stance.

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "content/models/model_kit.h"

namespace engine {
class AnimatorController;
class GameObject;
}  // namespace engine

namespace content::models {

inline constexpr const char* kPelvisPath = "Bip001/Bip001 Pelvis";
inline constexpr const char* kSpinePath = "Bip001/Bip001 Pelvis/Bip001 Spine";
inline constexpr const char* kRightForearmPath =
    "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 R UpperArm/Bip001 R Forearm";

enum class Stance { Rifle, MachineGun, Launcher, Mortar, GunCrew };

enum class Headgear { Helmet, FieldCap, Bare };

struct FigureLook {
  game::NATION nation = game::NATION::USA;
  Headgear headgear = Headgear::Helmet;
  bool camouflage = false;  // a sniper's smock
  bool pack = true;         // a pack on the back
  float scale = 1;
};

struct Figure {
  engine::GameObject* root = nullptr;
  engine::GameObject* pelvis = nullptr;
  engine::GameObject* spine = nullptr;
  engine::GameObject* rightHand = nullptr;  // the right forearm
};

// The names of the animation states every figure offers.
const std::vector<std::string>& SoldierStateNames();

Figure BuildFigure(engine::GameObject& parent, const std::string& name, const FigureLook& look);
// Puts the figure's bones in the first pose of the stance's idle, so that
// still copies and portraits show the soldier as he stands in battle.
void PoseFigure(const Figure& figure, Stance stance, const std::string& state = "combat_idle");

// Sits the figure down, thighs forward, hands ahead as on a wheel or a
// gun's handles (crews of open vehicles).
void PoseSeated(const Figure& figure);

// The clips of a stance, animating the figures found under the animator's
// object at the given path prefixes ("" for a figure that carries the
// animator itself, "ToonSoldier/" for one below it).
std::shared_ptr<const engine::AnimatorController> SoldierAnimations(Stance stance,
                                                                     const std::vector<std::string>& prefixes);

}  // namespace content::models
