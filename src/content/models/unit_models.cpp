#include "content/models/unit_models.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "content/models/model_families.h"
#include "content/models/model_kit.h"
#include "content/models/soldier_figure.h"
#include "engine/assets.h"
#include "engine/game_object.h"
#include "engine/lod_group.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "view/ragdoll_body.h"

namespace content {

namespace {

using game::UID;
using namespace content::models;

}  // namespace

namespace models {

float KindWidth(UID uid) {
  // The width column of the balance table (data/balance.tsv), in hundredths.
  // Templates are built before the table is loaded, so the models keep their
  // own copy; a test holds it to the shipped table.
  static constexpr std::array<int, game::UID_COUNT> kWidths = {
      0,   50,  50,  50,  60,  50,  50,  50,  50,  50,  50,  60,  50,  50,  50,  120,
      160, 140, 170, 170, 170, 190, 180, 170, 130, 160, 150, 170, 170, 190, 200, 200,
      150, 110, 70,  180, 150, 0,   0,   0,   0,   0,   0,   0,   0};
  // The range is checked on the signed value, since a negative one cast to size_t would become a
  // huge index. Kinds outside the table get 0; an entry of 120 gives 1.2 engine units.
  const int value = static_cast<int>(uid);
  if (value < 0 || value >= game::UID_COUNT) return 0;
  return static_cast<float>(kWidths[static_cast<size_t>(value)]) / 100.0f;
}

}  // namespace models

namespace {

// Vehicles and guns keep their parts far away (turrets turn, crews sit in
// them, barrels recoil); each part is drawn with a simpler mesh of its own
// beyond this distance (all of the field from the battle camera; zoomed in,
// the full meshes), its vertices clustered on this grid.
constexpr float kPartFarDistance = 35.0f;

ModelParts WithPartLod(engine::GameObject& root, ModelParts parts) {
  auto* lod = root.AddComponent<engine::LodGroup>();
  lod->farDistance = kPartFarDistance;
  lod->castShadows = false;
  lod->BuildPerPart(kPartFarCell);
  return parts;
}

}  // namespace

ModelParts BuildUnitModel(engine::GameObject& root, UID uid) {
  switch (uid) {
    case UID::U_Rifle:
    case UID::U_SMG:
    case UID::U_Bar:
    case UID::U_MG:
    case UID::U_Sniper:
    case UID::U_AT:
    case UID::U_Grenade:
    case UID::G_Rifle:
    case UID::G_SMG:
    case UID::G_StG44:
    case UID::G_MG:
    case UID::G_Sniper:
    case UID::G_AT:
    case UID::G_Grenade:
      return BuildSoldierModel(root, uid);
    case UID::U_Jeep:
    case UID::U_HalfTrack:
    case UID::U_GreyHound:
    case UID::G_Sdkfz222:
    case UID::G_Hanomag:
    case UID::G_Puma:
      return WithPartLod(root, BuildWheeledModel(root, uid));
    case UID::U_Wolverine:
    case UID::U_Sherman:
    case UID::U_FireFly:
    case UID::U_Pershing:
    case UID::U_Calliope:
    case UID::G_PanzerIV:
    case UID::G_Panther:
    case UID::G_Tiger:
      return WithPartLod(root, BuildTankModel(root, uid));
    case UID::U_Priest:
    case UID::G_StugIII:
    case UID::G_StrumTiger:
    case UID::G_Wespe:
    case UID::U_GMC:
      return WithPartLod(root, BuildArtilleryModel(root, uid));
    case UID::G_Pak40:
    case UID::G_Sig33:
      return WithPartLod(root, BuildFieldGunModel(root, uid));
    case UID::U_Mortar:
      return WithPartLod(root, BuildMortarModel(root, uid));
    case UID::GunProjectile:
    case UID::CannonProjectile:
    case UID::CannonBallistic:
    case UID::RocketProjectile:
    case UID::U_GrenadeShell:
    case UID::G_GrenadeShell:
    case UID::MortarShell:
      return BuildProjectileModel(root, uid);
    case UID::None:
    case UID::Obstacle:
    case UID::Size:
      break;
  }
  return {};
}

engine::GameObject* BuildRagdollModel(engine::GameObject& root, const std::string& name) {
  FigureLook look;
  look.nation = name.rfind("G_", 0) == 0 ? game::NATION::GER : game::NATION::USA;
  const bool second = name.size() > 0 && name.back() == 'B';
  // The second ragdoll of a nation lost his helmet and pack.
  look.headgear = second ? Headgear::Bare : Headgear::Helmet;
  look.pack = !second;
  const Figure figure = BuildFigure(root, "ToonSoldier", look);
  // A limp pose: arms flung out, one knee drawn up.
  auto set = [&](const char* path, const glm::vec3& euler) {
    if (engine::Transform* t = figure.root->transform().Find(path)) t->SetLocalEulerAngles(euler);
  };
  set("Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 L UpperArm", {-20, 0, -70});
  set("Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 R UpperArm", {-20, 0, second ? 110.0f : 60.0f});
  set("Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 R UpperArm/Bip001 R Forearm", {-40, 0, 0});
  set("Bip001/Bip001 Pelvis/Bip001 L Thigh", {second ? -50.0f : -15.0f, 0, -10});
  set("Bip001/Bip001 Pelvis/Bip001 L Thigh/Bip001 L Calf", {second ? 70.0f : 20.0f, 0, 0});
  set("Bip001/Bip001 Pelvis/Bip001 R Thigh", {10, 0, 12});
  set("Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Head", {15, 20, 0});
  auto* body = figure.pelvis->AddComponent<engine::Rigidbody>();
  // The one body takes the explosion's whole push for the figure: at this
  // mass a body is thrown up and a few metres away, not across the field.
  body->mass = 2;
  body->drag = 0.1f;
  body->angularDrag = 0.4f;
  body->bounciness = 0.15f;
  // The box holds the whole figure, so that it comes to rest lying down.
  auto* box = figure.pelvis->AddComponent<engine::BoxCollider>();
  box->center = {0, 0.12f, 0};
  box->size = {0.5f, 1.35f, 0.3f};
  AddShadow(root, 0.6f, 0.6f);
  // The jointed body that takes over from the pelvis once thrown.
  root.AddComponent<RagdollBody>();
  return figure.pelvis;
}

void BuildCraterModel(engine::GameObject& root) {
  static const std::shared_ptr<const engine::Sprite> sprite = [] {
    auto t = std::make_shared<engine::Texture>();
    t->name = "BombCrater";
    t->width = t->height = 128;
    t->rgba.resize(128 * 128 * 4);
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 128; ++x) {
        // Pixel centres map into -1 to 1: x = 0 gives about -0.992 and x = 127 about 0.992.
        const float u = (static_cast<float>(x) + 0.5f) / 64.0f - 1.0f;
        const float v = (static_cast<float>(y) + 0.5f) / 64.0f - 1.0f;
        // Ragged edge: the radius wobbles with the angle.
        const float ang = std::atan2(v, u);
        // The divisor stays between 0.89 and 1.11; where it is above 1, r shrinks and the edge
        // bulges outwards.
        const float r = std::sqrt(u * u + v * v) / (1.0f + 0.07f * std::sin(ang * 5.0f) + 0.04f * std::sin(ang * 11.0f));
        // A ring that peaks at r = 0.7 and has dropped to about 0.37 at 0.57 and 0.83.
        const float rim = std::exp(-std::pow((r - 0.7f) / 0.13f, 2.0f));
        const float pit = std::clamp(1.0f - r / 0.66f, 0.0f, 1.0f);
        const float scorch = std::clamp(1.0f - r, 0.0f, 1.0f);
        // The centre sums to 1.35 and is clamped to 1; r = 0.7 gives 0.97. The last factor cuts
        // off the faint tail of the ring from r = 1 on, so the corners are fully transparent.
        const float alpha = std::clamp(pit * 0.95f + rim * 0.85f + scorch * 0.4f, 0.0f, 1.0f) * (r < 1 ? 1.0f : 0.0f);
        uint8_t* p = &t->rgba[(static_cast<size_t>(y) * 128 + static_cast<size_t>(x)) * 4];
        // About 0.14 in the middle and 0.40 on the rim, which the factors below turn into the
        // brown 117, 96, 71.
        const float shade = 0.14f + rim * 0.22f + (1 - pit) * 0.04f;
        p[0] = static_cast<uint8_t>(std::clamp(shade * 1.15f, 0.0f, 1.0f) * 255);
        p[1] = static_cast<uint8_t>(std::clamp(shade * 0.95f, 0.0f, 1.0f) * 255);
        p[2] = static_cast<uint8_t>(std::clamp(shade * 0.7f, 0.0f, 1.0f) * 255);
        p[3] = static_cast<uint8_t>(alpha * 255);
      }
    }
    return std::shared_ptr<const engine::Sprite>(engine::Sprite::FromTexture(t, "BombCrater"));
  }();
  // Laid flat and lifted by 0.02, so that it doesn't flicker against ground at height 0.
  engine::GameObject* decal = Part(root, "SpriteRenderer", nullptr, {0, 0.02f, 0}, {90, 0, 0});
  // About two units across at scale 1.
  decal->transform().SetLocalScale(glm::vec3(2.0f / sprite->worldSize().x));
  auto* r = decal->AddComponent<engine::SpriteRenderer>();
  r->sprite = sprite;
  r->castShadows = false;
}

}  // namespace content
