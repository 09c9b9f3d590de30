#include "content/models/model_families.h"
#include "content/models/soldier_figure.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "game/stat.h"

namespace content::models {

namespace {

using game::UID;

// Where the set-up mortar stands: ahead and to the right of its man.
constexpr glm::vec3 kMortarAt{0.14f, 0, 0.3f};

// A mortar tube on its bipod, pointing up and forward from the baseplate
// at the origin; returns the mouth.
std::shared_ptr<const engine::Mesh> MortarTube(const Paint& paint, glm::vec3& mouth) {
  MeshBuilder b;
  const glm::vec3 base{0, 0.03f, 0};
  mouth = {0, 0.7f, 0.4f};
  b.AddCylinderBetween(base, mouth, 0.06f, 8, Shade(paint.hullDark, 0.8f));
  b.AddCylinderBetween(mouth - glm::normalize(mouth - base) * 0.05f, mouth, 0.072f, 8, Shade(paint.hullDark, 0.6f));
  const glm::vec3 collar = base + (mouth - base) * 0.62f;
  b.AddCylinderBetween(collar, {0.16f, 0.0f, collar.z + 0.12f}, 0.014f, 4, colors::kSteel);
  b.AddCylinderBetween(collar, {-0.16f, 0.0f, collar.z + 0.12f}, 0.014f, 4, colors::kSteel);
  return b.Build("MortarTube");
}

std::shared_ptr<const engine::Mesh> Baseplate(const Paint& paint) {
  return MeshBuilder().AddCylinder({0, 0.02f, 0}, 0.2f, 0.04f, 8, Shade(paint.hullDark, 0.7f)).Build("Baseplate");
}

}  // namespace

ModelParts BuildMortarModel(engine::GameObject& root, UID uid) {
  const Paint& paint = PaintOf(game::NationOf(uid));
  ModelParts parts;
  FigureLook look;
  look.nation = game::NationOf(uid);
  const Figure figure = BuildFigure(root, "ToonSoldier", look);
  figure.root->transform().SetLocalPosition({-0.1f, 0, -0.22f});
  parts.objs.push_back(figure.root);

  // Set up: the tube on its plate ahead of the kneeling man.
  parts.mortarStop = Part(root, "MortarStop", nullptr, kMortarAt);
  Part(*parts.mortarStop, "Baseplate", Baseplate(paint));
  glm::vec3 mouth;
  auto tube = MortarTube(paint, mouth);
  engine::GameObject* stopTube = Part(*parts.mortarStop, "Tube", tube);
  parts.objs.push_back(parts.mortarStop);
  parts.recoilInvoker = parts.mortarStop;
  parts.recoilTarget = stopTube;
  parts.firePoint = Part(root, "FirePoint", nullptr, kMortarAt + mouth);

  // Carried: tube and plate slung across the back.
  parts.mortarMove = Part(*figure.spine, "MortarMove", nullptr, {0, 0.2f, -0.16f}, {-90, 0, 35});
  Part(*parts.mortarMove, "Tube", tube, {0, -0.3f, 0.0f}, {-35, 0, 0});
  Part(*parts.mortarMove, "Baseplate", Baseplate(paint), {0, 0, -0.04f}, {90, 0, 0});
  parts.mortarMove->SetActive(false);
  parts.objs.push_back(parts.mortarMove);

  PoseFigure(figure, Stance::Mortar);
  auto* animator = root.AddComponent<engine::Animator>();
  animator->controller = SoldierAnimations(Stance::Mortar, {"ToonSoldier/"});
  parts.shadow = AddShadow(root, 0.7f, 0.9f, {0, 0, -0.05f});
  parts.ragdoll = "U_RagdollA";
  return parts;
}

namespace {

// What tells the two towed guns apart: the Pak 40's low double shield,
// split trails and long barrel with its muzzle brake; the sIG 33's big
// wheels, single box trail and short fat barrel raised high.
struct FieldGun {
  float track;        // wheel centres apart
  float wheel;        // wheel radius (the axle's height)
  float width;        // overall width, the balance table's
  float pivot;        // barrel pivot above ground
  float length;       // barrel ahead of the pivot
  float recoil;       // barrel behind the pivot
  float radius;
  float elevation;    // degrees up
  float brake;
  float shieldWidth, shieldHeight;
  bool splitTrails;
  float trail;        // trail length behind the axle
};

FieldGun FieldGunOf(UID uid) {
  if (uid == UID::G_Sig33) return {1.2f, 0.42f, 1.5f, 0.72f, 1.05f, 0.45f, 0.1f, 38, 0, 0.9f, 0.45f, false, 1.35f};
  return {0.92f, 0.28f, 1.1f, 0.6f, 1.5f, 0.25f, 0.04f, 0, 0.11f, 1.1f, 0.65f, true, 1.25f};
}

}  // namespace

ModelParts BuildFieldGunModel(engine::GameObject& root, UID uid) {
  const Paint& paint = PaintOf(game::NationOf(uid));
  const FieldGun g = FieldGunOf(uid);
  ModelParts parts;
  // The carriage stays on the ground: trails, axle and wheels.
  MeshBuilder carriage;
  const float axleY = g.wheel;
  const float hub = g.track * 0.5f;
  const float tyre = (g.width - g.track) * 0.9f;
  for (const float side : {-1.0f, 1.0f}) {
    AddWheel(carriage, {side * hub, axleY, 0.0f}, axleY, tyre, colors::kRubber, paint.hullDark);
    if (g.splitTrails) {
      carriage.AddCylinderBetween({side * 0.12f, axleY, 0.0f}, {side * 0.5f, 0.05f, -g.trail}, 0.05f, 6, paint.hull);
      carriage.AddBox({side * 0.5f, 0.05f, -g.trail - 0.03f}, {0.14f, 0.08f, 0.12f}, paint.hullDark);
    }
  }
  if (!g.splitTrails) {
    AddSlopedBlock(carriage, {0, axleY * 0.55f, -g.trail * 0.5f}, {0.24f, 0.16f, g.trail}, 0.2f, g.trail * 0.9f, 0,
                   paint.hull);
    carriage.AddBox({0, 0.05f, -g.trail}, {0.4f, 0.1f, 0.14f}, paint.hullDark);
  }
  carriage.AddCylinderBetween({-hub, axleY, 0}, {hub, axleY, 0}, 0.045f, 6, paint.hullDark);
  engine::GameObject* carriageObj = Part(root, "Carriage", carriage.Build(game::ToString(uid) + "Carriage"));
  parts.objs.push_back(carriageObj);

  // The part that tilts on firing, turning about the axle: cradle, shield
  // and barrel.
  MeshBuilder gun;
  const float y = g.pivot - axleY;
  const float sw = g.shieldWidth * 0.5f, sh = g.shieldHeight;
  gun.AddBox({0, y - 0.08f, 0.05f}, {0.26f, 0.18f, 0.6f}, paint.hullDark);
  const glm::vec3 s0{-sw, -0.1f, 0.22f}, s1{sw, -0.1f, 0.22f}, s2{sw * 0.92f, sh - 0.1f, 0.14f},
      s3{-sw * 0.92f, sh - 0.1f, 0.14f};
  gun.AddQuad(s0, s1, s2, s3, paint.hull);
  gun.AddQuad(s0, s3, s2, s1, Shade(paint.hull, 0.8f));
  if (g.splitTrails) {
    // The Pak 40's upper shield plates with the gap for the sight.
    gun.AddBox({-0.3f, sh - 0.1f, 0.1f}, {0.44f, 0.14f, 0.03f}, paint.hull);
    gun.AddBox({0.3f, sh - 0.1f, 0.1f}, {0.44f, 0.14f, 0.03f}, paint.hull);
  }
  const glm::quat raise = engine::Euler(-g.elevation, 0, 0);
  const glm::vec3 pivot{0, y, 0.0f};
  const glm::vec3 muzzle = pivot + raise * glm::vec3(0, 0, g.length);
  AddBarrel(gun, pivot + raise * glm::vec3(0, 0, -g.recoil), muzzle, g.radius, Shade(paint.hullDark, 0.9f), g.brake);
  if (g.brake == 0) gun.AddCylinderBetween(muzzle - raise * glm::vec3(0, 0, 0.12f), muzzle, g.radius * 1.2f, 8,
                                           Shade(paint.hullDark, 0.75f));
  engine::GameObject* gunObj = Part(root, "Gun", gun.Build(game::ToString(uid)), {0, axleY, 0});
  parts.objs.push_back(gunObj);
  parts.recoilInvoker = gunObj;
  parts.recoilTarget = gunObj;
  parts.firePoint = Part(root, "FirePoint", nullptr, muzzle + glm::vec3(0, axleY, 0));
  parts.objs.push_back(AddShadow(root, g.width * 1.05f, g.trail + 1.0f, {0, 0, -g.trail * 0.3f}));

  // The crew kneels behind the shield: the gunner at the sight, the loader
  // and a man at the trail.
  const float back = g.splitTrails ? 0.0f : 0.12f;
  const glm::vec3 seats[3] = {{-0.32f, 0, -0.35f - back}, {0.34f, 0, -0.5f - back}, {0.0f, 0, -g.trail + 0.2f}};
  const float yaws[3] = {10, -15, 0};
  FigureLook look;
  look.nation = game::NationOf(uid);
  const auto controller = SoldierAnimations(Stance::GunCrew, {""});
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    const Figure man = BuildFigure(root, "Crew" + n, look);
    man.root->transform().SetLocalPosition(seats[i]);
    man.root->transform().SetLocalEulerAngles({0, yaws[i], 0});
    PoseFigure(man, Stance::GunCrew);
    man.root->AddComponent<engine::Animator>()->controller = controller;
    parts.crew.push_back(man.root);
    engine::GameObject* shadow = AddShadow(root, 0.55f, 0.55f, seats[i]);
    shadow->SetName("CrewShadow" + n);
    parts.crewShadows.push_back(shadow);
  }
  return parts;
}

}  // namespace content::models
