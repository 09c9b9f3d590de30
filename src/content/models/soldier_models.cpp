#include <memory>

#include "content/models/model_families.h"
#include "content/models/model_kit.h"
#include "content/models/soldier_figure.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/lod_group.h"
#include "game/stat.h"

namespace content::models {

namespace {

// Beyond this distance from the camera (the far half of the field seen from
// the battle camera, where a soldier is a few pixels tall) a soldier is
// drawn as one mesh whose vertices are clustered on a grid of this cell:
// about a third of the figure's triangles, its outline and colours kept.
constexpr float kSoldierFarDistance = 45.0f;
constexpr float kSoldierFarCell = 0.16f;

using game::NATION;
using game::UID;

// The weapon model alone. How it is held is the separate Stance, so six of these arms share
// Stance::Rifle and just the machine gun and the launcher bring their own.
enum class Arm { Rifle, Carbine, Smg, Bar, Assault, MachineGun, Sniper, Launcher };

struct Weapon {
  std::shared_ptr<const engine::Mesh> mesh;
  // Each case of MakeWeapon sets this to the z where its barrel or tube ends. Change both
  // together, or shots will start away from the visible muzzle.
  float muzzle = 0.6f;  // how far the muzzle is ahead of the grip
};

// Models the weapon around its grip at the origin, pointing along +z. The nation matters for the
// submachine gun, machine gun and launcher; there, whatever is not USA gets the German form.
Weapon MakeWeapon(Arm arm, NATION nation) {
  const bool us = nation == NATION::USA;
  const Color steel = colors::kSteel;
  const Color dark = Shade(colors::kSteel, 0.6f);
  const Color wood = colors::kWood;
  MeshBuilder b;
  // Thicker than life, so that a weapon still reads at battle distance;
  // lengths stay true.
  b.SetTransform(glm::vec3(0), glm::quat(1, 0, 0, 0), {1.4f, 1.4f, 1.05f});
  Weapon w;
  switch (arm) {
    case Arm::Rifle:
    case Arm::Carbine:
    case Arm::Sniper: {
      // The barrel starts at z = 0.1, so a carbine shows 0.35 of it, a rifle 0.52 and a sniper
      // rifle 0.68, all on the same stock.
      const float reach = arm == Arm::Carbine ? 0.45f : arm == Arm::Sniper ? 0.78f : 0.62f;
      b.AddBox({0, -0.02f, -0.12f}, {0.05f, 0.09f, 0.26f}, wood)
          .AddBox({0, 0, 0.16f}, {0.05f, 0.05f, 0.34f}, wood)
          .AddBox({0, 0.02f, 0.02f}, {0.04f, 0.04f, 0.12f}, dark);
      AddBarrel(b, {0, 0.02f, 0.1f}, {0, 0.02f, reach}, 0.014f, dark);
      if (arm == Arm::Sniper) {
        // The telescope, big enough to read from above.
        b.AddCylinderBetween({0, 0.08f, -0.04f}, {0, 0.08f, 0.22f}, 0.028f, 8, colors::kBlack)
            .AddCylinderBetween({0, 0.08f, 0.18f}, {0, 0.08f, 0.25f}, 0.036f, 8, colors::kBlack);
      }
      w.muzzle = reach;
      break;
    }
    case Arm::Smg:
      if (us) {
        // Thompson: wooden stock and grip, drum magazine.
        b.AddBox({0, -0.02f, -0.14f}, {0.05f, 0.08f, 0.2f}, wood)
            .AddBox({0, 0.01f, 0.08f}, {0.055f, 0.07f, 0.26f}, steel)
            .AddBox({0, -0.05f, 0.2f}, {0.04f, 0.07f, 0.05f}, wood);
        b.AddCylinderBetween({-0.035f, -0.07f, 0.06f}, {0.035f, -0.07f, 0.06f}, 0.07f, 10, dark);
        AddBarrel(b, {0, 0.02f, 0.2f}, {0, 0.02f, 0.42f}, 0.016f, dark);
      } else {
        // MP40: all steel, the long straight magazine below.
        b.AddBox({0, 0.0f, -0.1f}, {0.02f, 0.05f, 0.22f}, dark)
            .AddBox({0, 0.01f, 0.08f}, {0.05f, 0.06f, 0.24f}, dark)
            .AddBox({0, -0.12f, 0.12f}, {0.035f, 0.2f, 0.045f}, colors::kBlack);
        AddBarrel(b, {0, 0.01f, 0.2f}, {0, 0.01f, 0.42f}, 0.014f, dark);
      }
      // Both barrels above end at z = 0.42, so one value serves either nation.
      w.muzzle = 0.42f;
      break;
    case Arm::Bar:
      b.AddBox({0, -0.02f, -0.14f}, {0.05f, 0.09f, 0.24f}, wood)
          .AddBox({0, 0.01f, 0.12f}, {0.06f, 0.07f, 0.32f}, steel)
          .AddBox({0, -0.07f, 0.1f}, {0.04f, 0.09f, 0.07f}, dark);
      AddBarrel(b, {0, 0.02f, 0.26f}, {0, 0.02f, 0.74f}, 0.018f, dark);
      b.AddCylinderBetween({0, 0.0f, 0.62f}, {0.07f, -0.16f, 0.7f}, 0.008f, 4, dark)
          .AddCylinderBetween({0, 0.0f, 0.62f}, {-0.07f, -0.16f, 0.7f}, 0.008f, 4, dark);
      w.muzzle = 0.74f;
      break;
    case Arm::Assault:
      // StG 44: steel body, wooden butt, the curved magazine.
      b.AddBox({0, -0.02f, -0.14f}, {0.05f, 0.08f, 0.2f}, wood)
          .AddBox({0, 0.01f, 0.08f}, {0.05f, 0.07f, 0.3f}, dark)
          .AddBox({0, -0.08f, 0.1f}, {0.035f, 0.12f, 0.05f}, colors::kBlack)
          .AddBox({0, -0.16f, 0.13f}, {0.035f, 0.08f, 0.05f}, colors::kBlack);
      AddBarrel(b, {0, 0.02f, 0.22f}, {0, 0.02f, 0.55f}, 0.014f, dark);
      w.muzzle = 0.55f;
      break;
    case Arm::MachineGun:
      // A belt-fed gun: long receiver, a fat perforated jacket, bipod and
      // the ammunition belt hanging from the left.
      b.AddBox({0, 0.0f, -0.16f}, {0.06f, 0.1f, 0.22f}, us ? wood : colors::kBlack)
          .AddBox({0, 0.02f, 0.1f}, {0.09f, 0.11f, 0.34f}, dark)
          .AddBox({-0.07f, -0.03f, 0.08f}, {0.05f, 0.14f, 0.1f}, colors::kBrass);
      // Jacket and barrel meet at z = 0.72, and the barrel's last 0.14 sticks out to the muzzle at
      // 0.86.
      b.AddCylinderBetween({0, 0.03f, 0.26f}, {0, 0.03f, 0.72f}, us ? 0.04f : 0.036f, 8, steel);
      AddBarrel(b, {0, 0.03f, 0.72f}, {0, 0.03f, 0.86f}, 0.018f, dark);
      b.AddCylinderBetween({0, 0.0f, 0.66f}, {0.1f, -0.22f, 0.74f}, 0.01f, 4, dark)
          .AddCylinderBetween({0, 0.0f, 0.66f}, {-0.1f, -0.22f, 0.74f}, 0.01f, 4, dark);
      w.muzzle = 0.86f;
      break;
    case Arm::Launcher:
      if (us) {
        // Bazooka: a long olive tube over the shoulder.
        const Color tube(0.33f, 0.36f, 0.22f);
        b.AddCylinderBetween({0, 0, -0.55f}, {0, 0, 0.55f}, 0.055f, 10, tube)
            .AddCylinderBetween({0, 0, -0.58f}, {0, 0, -0.5f}, 0.07f, 10, Shade(tube, 0.7f))
            .AddBox({0, -0.1f, 0.05f}, {0.03f, 0.14f, 0.04f}, wood);
      } else {
        // Panzerschreck: a fatter tube with its square blast shield.
        b.AddCylinderBetween({0, 0, -0.5f}, {0, 0, 0.55f}, 0.068f, 10, Color(0.36f, 0.38f, 0.33f))
            .AddBox({-0.04f, 0.06f, 0.28f}, {0.26f, 0.26f, 0.02f}, Color(0.40f, 0.42f, 0.38f))
            .AddBox({0, -0.11f, 0.05f}, {0.03f, 0.14f, 0.04f}, dark);
      }
      // Both tubes reach z = 0.55 in front and differ at the rear.
      w.muzzle = 0.55f;
      break;
  }
  w.mesh = b.Build("Weapon");
  return w;
}

// The defaults describe a plain rifleman, so KindOf states just what differs from him.
struct SoldierKind {
  Arm arm = Arm::Rifle;
  Stance stance = Stance::Rifle;
  FigureLook look;
  bool team = false;      // an MG team: a second man with the ammunition
  bool grenades = false;  // a grenadier: grenades at the belt and in hand
};

// A UID without a case of its own falls through to the default and becomes a rifleman of its
// nation.
SoldierKind KindOf(UID uid) {
  SoldierKind k;
  k.look.nation = game::NationOf(uid);
  switch (uid) {
    case UID::U_SMG:
    case UID::G_SMG:
      k.arm = Arm::Smg;
      break;
    case UID::U_Bar:
      k.arm = Arm::Bar;
      break;
    case UID::G_StG44:
      k.arm = Arm::Assault;
      break;
    case UID::U_MG:
    case UID::G_MG:
      k.arm = Arm::MachineGun;
      k.stance = Stance::MachineGun;
      k.team = true;
      break;
    case UID::U_Sniper:
    case UID::G_Sniper:
      k.arm = Arm::Sniper;
      k.look.headgear = Headgear::FieldCap;
      k.look.camouflage = true;
      k.look.pack = false;
      break;
    case UID::U_AT:
    case UID::G_AT:
      k.arm = Arm::Launcher;
      k.stance = Stance::Launcher;
      k.look.pack = false;
      break;
    case UID::U_Grenade:
    case UID::G_Grenade:
      // The grenadier keeps the rifle stance and has the shortest long arm, with a reach of 0.45.
      k.arm = Arm::Carbine;
      k.grenades = true;
      break;
    default:
      break;
  }
  return k;
}

// The origin is the top of the stick grenade's handle, which hangs 0.2 below it, but the centre of
// the round one. AddGrenades places the two differently for that reason.
std::shared_ptr<const engine::Mesh> GrenadeMesh(NATION nation) {
  MeshBuilder b;
  if (nation == NATION::GER) {
    // Stick grenades: a wooden handle under a steel can.
    b.AddCylinderBetween({0, 0, 0}, {0, -0.2f, 0}, 0.018f, 6, colors::kWood)
        .AddCylinder({0, 0.03f, 0}, 0.04f, 0.07f, 8, Shade(colors::kSteel, 1.3f));
  } else {
    b.AddSphere({0, 0, 0}, 0.045f, 3, 6, Color(0.3f, 0.34f, 0.2f));
  }
  return b.Build("Grenade");
}

// Grenades in a bag on the hip and one in the right hand.
void AddGrenades(const Figure& figure, NATION nation) {
  // One mesh is shared by the three grenades on the belt and the one in the hand.
  auto grenade = GrenadeMesh(nation);
  for (int i = 0; i < 3; ++i) {
    // Gives x = -0.12, -0.04 and 0.04, a row shifted towards the -x hip.
    const float x = -0.12f + 0.08f * static_cast<float>(i);
    Part(*figure.pelvis, "Grenade" + std::to_string(i), grenade,
         nation == NATION::GER ? glm::vec3(x, 0.12f, 0.12f) : glm::vec3(x, 0.05f, 0.12f),
         nation == NATION::GER ? glm::vec3(0, 0, 20) : glm::vec3(0));
  }
  // Hangs from the forearm, so it follows the arm through each pose and clip.
  Part(*figure.rightHand, "HandGrenade", grenade, {0, -0.27f, 0.03f});
}

// The ammunition cans of the MG team's second man.
std::shared_ptr<const engine::Mesh> AmmoCans() {
  return MeshBuilder()
      .AddBox({0.0f, -0.05f, 0}, {0.08f, 0.14f, 0.2f}, Color(0.3f, 0.32f, 0.2f))
      .AddBox({0.0f, 0.03f, 0}, {0.02f, 0.03f, 0.08f}, colors::kSteel)
      .Build("AmmoCans");
}

}  // namespace

ModelParts BuildSoldierModel(engine::GameObject& root, UID uid) {
  const SoldierKind kind = KindOf(uid);
  ModelParts parts;
  const Figure figure = BuildFigure(root, "ToonSoldier", kind.look);
  const Weapon weapon = MakeWeapon(kind.arm, kind.look.nation);
  engine::GameObject* gun = Part(*figure.spine, "Weapon", weapon.mesh);
  if (kind.grenades) AddGrenades(figure, kind.look.nation);
  parts.objs.push_back(figure.root);
  std::vector<std::string> prefixes = {"ToonSoldier/"};
  if (kind.team) {
    FigureLook second = kind.look;
    second.pack = true;
    const Figure helper = BuildFigure(root, "Assistant", second);
    helper.root->transform().SetLocalPosition({-0.1f, 0, -0.5f});
    Part(*helper.spine, "Weapon", AmmoCans());
    prefixes.push_back("Assistant/");
    parts.objs.push_back(helper.root);
    PoseFigure(helper, Stance::MachineGun);
  }

  // The muzzle as it stands when the soldier fires.
  PoseFigure(figure, kind.stance, "combat_shoot");
  const glm::vec3 muzzle =
      root.transform().InverseTransformPoint(gun->transform().TransformPoint({0, 0.02f, weapon.muzzle}));
  PoseFigure(figure, kind.stance);
  parts.firePoint = Part(root, "FirePoint", nullptr, muzzle);

  auto* animator = root.AddComponent<engine::Animator>();
  animator->controller = SoldierAnimations(kind.stance, prefixes);
  // Far away the figure (or the team) is one merged mesh of its standing
  // pose, for the looping states in which it stands, aims or runs.
  auto* lod = root.AddComponent<engine::LodGroup>();
  lod->farDistance = kSoldierFarDistance;
  lod->farStates = {"combat_idle", "combat_shoot", "guard_run"};
  lod->castShadows = false;
  lod->BuildFromParts(kSoldierFarCell);
  parts.shadow = kind.team ? AddShadow(root, 0.7f, 1.05f, {0, 0, -0.2f}) : AddShadow(root, 0.6f, 0.6f);
  parts.ragdoll = std::string(kind.look.nation == game::NATION::GER ? "G_" : "U_") +
                  ((static_cast<int>(uid) % 2 == 0) ? "RagdollB" : "RagdollA");
  return parts;
}

}  // namespace content::models
