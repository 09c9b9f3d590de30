#include "content/models/model_families.h"
#include "content/models/soldier_figure.h"
#include "engine/animator.h"
#include "engine/game_object.h"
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

ModelParts BuildFieldGunModel(engine::GameObject& root, UID uid) {
  const Paint& paint = PaintOf(game::NationOf(uid));
  ModelParts parts;
  // The carriage stays on the ground: split trails and the axle.
  MeshBuilder carriage;
  const float axleY = 0.28f;
  for (const float side : {-1.0f, 1.0f}) {
    carriage.AddCylinderBetween({side * 0.12f, axleY, 0.0f}, {side * 0.5f, 0.05f, -1.25f}, 0.05f, 6, paint.hull);
    carriage.AddBox({side * 0.5f, 0.05f, -1.28f}, {0.14f, 0.08f, 0.12f}, paint.hullDark);
    AddWheel(carriage, {side * 0.46f, axleY, 0.0f}, axleY, 0.13f, colors::kRubber, paint.hullDark);
  }
  carriage.AddCylinderBetween({-0.42f, axleY, 0}, {0.42f, axleY, 0}, 0.04f, 6, paint.hullDark);
  engine::GameObject* carriageObj = Part(root, "Carriage", carriage.Build("Carriage"));
  parts.objs.push_back(carriageObj);

  // The part that tilts on firing: cradle, the double shield and the long
  // barrel with its muzzle brake.
  MeshBuilder gun;
  const float y = 0.6f - axleY;
  gun.AddBox({0, y - 0.08f, 0.05f}, {0.26f, 0.18f, 0.6f}, paint.hullDark);
  gun.AddQuad({-0.55f, -0.1f, 0.22f}, {0.55f, -0.1f, 0.22f}, {0.5f, 0.55f, 0.14f}, {-0.5f, 0.55f, 0.14f}, paint.hull);
  gun.AddQuad({-0.55f, -0.1f, 0.22f}, {-0.5f, 0.55f, 0.14f}, {0.5f, 0.55f, 0.14f}, {0.55f, -0.1f, 0.22f},
              Shade(paint.hull, 0.8f));
  gun.AddBox({-0.3f, 0.55f, 0.1f}, {0.44f, 0.14f, 0.03f}, paint.hull);
  gun.AddBox({0.3f, 0.55f, 0.1f}, {0.44f, 0.14f, 0.03f}, paint.hull);
  gun.AddBox({0, 0.6f, 0.12f}, {0.14f, 0.06f, 0.03f}, paint.hull);
  const glm::vec3 muzzle{0, y, 1.5f};
  AddBarrel(gun, {0, y, -0.25f}, muzzle, 0.04f, Shade(paint.hullDark, 0.9f), 0.11f);
  engine::GameObject* gunObj = Part(root, "Gun", gun.Build("Pak40"), {0, axleY, 0});
  parts.objs.push_back(gunObj);
  parts.recoilInvoker = gunObj;
  parts.recoilTarget = gunObj;
  parts.firePoint = Part(root, "FirePoint", nullptr, {0, 0.6f, muzzle.z});
  parts.objs.push_back(AddShadow(root, 1.2f, 2.0f, {0, 0, -0.3f}));

  // The crew kneels behind the shield: the gunner at the sight, the loader
  // and a man at the trail.
  const glm::vec3 seats[3] = {{-0.3f, 0, -0.35f}, {0.32f, 0, -0.5f}, {0.0f, 0, -1.05f}};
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
