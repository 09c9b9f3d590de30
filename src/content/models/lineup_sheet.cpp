#include "content/models/lineup_sheet.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/models/model_families.h"
#include "content/models/model_kit.h"
#include "content/models/unit_models.h"
#include "content/scenes/widgets.h"
#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "game/stat.h"
#include "engine/mesh.h"
#include "engine/portrait.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/enums.h"
#include "view/res.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;

constexpr int kColumns = 12;
constexpr int kRows = 4;
constexpr float kCellWidth = 1280.0f / kColumns;
constexpr float kCellHeight = 118.0f;
constexpr float kLabelHeight = 16.0f;

struct Entry {
  std::string name;
  game::NATION nation;
  game::UID uid;  // None for ragdolls and the crater
};

std::vector<Entry> Entries() {
  std::vector<Entry> out;
  for (int value = 1; value <= static_cast<int>(game::UID::MortarShell); ++value) {
    const auto uid = static_cast<game::UID>(value);
    out.push_back({game::ToString(uid), game::NationOf(uid), uid});
  }
  for (const char* name : {"U_RagdollA", "U_RagdollB", "G_RagdollA", "G_RagdollB"}) {
    out.push_back({name, name[0] == 'U' ? game::NATION::USA : game::NATION::GER, game::UID::None});
  }
  out.push_back({"BombCrater", game::NATION::NONE, game::UID::None});
  return out;
}

// The registered template of an entry, or its bare model built here.
const GameObject* SourceOf(const Entry& e) {
  const std::string path = "Prefabs/" + e.name;
  if (engine::Templates::Has(path)) {
    if (GameObject* t = engine::Resources::LoadTemplate(path)) return t;
  }
  GameObject* root = engine::Templates::CreateUnregistered(e.name);
  if (e.uid != game::UID::None) {
    BuildUnitModel(*root, e.uid);
  } else if (e.name == "BombCrater") {
    BuildCraterModel(*root);
  } else {
    BuildRagdollModel(*root, e.name);
  }
  return root;
}

Color CellColor(game::NATION nation) {
  switch (nation) {
    case game::NATION::USA:
      return {0.24f, 0.27f, 0.2f, 1};
    case game::NATION::GER:
      return {0.22f, 0.24f, 0.27f, 1};
    case game::NATION::NONE:
      break;
  }
  return {0.25f, 0.23f, 0.21f, 1};
}

void BuildCloseUps(GameObject& canvas, const std::vector<Entry>& entries) {
  engine::Image* panel = MakeImage(canvas, "CloseUps", kTopLeft, {1280, kCellHeight * kRows + 4}, {0, 0},
                                   Color(0.1f, 0.1f, 0.1f, 1));
  GameObject& top = panel->gameObject();
  for (size_t i = 0; i < entries.size() && i < static_cast<size_t>(kColumns * kRows); ++i) {
    const Entry& e = entries[i];
    const float x = static_cast<float>(i % kColumns) * kCellWidth;
    const float y = -static_cast<float>(i / kColumns) * kCellHeight;
    engine::Image* cell =
        MakeImage(top, e.name, kTopLeft, {kCellWidth - 4, kCellHeight - 4}, {x + 2, y - 2}, CellColor(e.nation));
    engine::PortraitSettings settings;
    settings.width = 200;
    settings.height = 180;
    settings.pitch = 30;
    settings.yaw = 215;
    settings.margin = 1.05f;
    const engine::Portrait* portrait = engine::Portrait::Create(*SourceOf(e), settings);
    engine::Image* picture = MakeImage(cell->gameObject(), "Picture", kTop, {kCellWidth - 8, kCellHeight - kLabelHeight - 6},
                                       {0, -2}, Color(1, 1, 1, 1));
    picture->sprite = portrait ? portrait->sprite() : nullptr;
    picture->preserveAspect = true;
    MakeText(cell->gameObject(), "Name", e.name, kBottom, {kCellWidth - 4, kLabelHeight}, {0, 1}, 12);
  }
}

// The fighting kinds in two rows, each row one nation, spaced by their
// widths, as seen from the battle camera's height.
void BuildBattleRows(const std::vector<Entry>& entries) {
  GameObject* cameraObj = MakeCamera(Color(0.36f, 0.47f, 0.26f, 1));
  auto* camera = cameraObj->GetComponent<engine::Camera>();
  const float stripHeight = 1.0f - (kCellHeight * kRows + 4) / 720.0f;
  camera->rect = {0, 0, 1, stripHeight};
  // About as many pixels to a unit as the battle camera's first viewpoint
  // gives at 1280 by 720 (30 units from its pivot, looking down at 20 to 40
  // degrees), scaled to this window.
  camera->fieldOfView = 30;
  camera->nearClipPlane = 1;
  camera->farClipPlane = 300;
  const float tilt = glm::radians(38.0f), distance = 24;
  cameraObj->transform().SetPosition({0, std::sin(tilt) * distance, 0.5f - std::cos(tilt) * distance});
  cameraObj->transform().LookAt({0, 0, 0.5f});

  GameObject* sun = GameObject::Create("Sun");
  sun->transform().SetEulerAngles({50, -30, 0});
  auto* light = sun->AddComponent<engine::Light>();
  light->color = Color(1.0f, 0.96f, 0.88f);
  light->intensity = 0.8f;

  GameObject* ground = GameObject::Create("Ground");
  ground->AddComponent<engine::MeshRenderer>()->mesh =
      engine::MeshBuilder().AddQuadXZ({0, 0, 0}, 120, 60, Color(0.36f, 0.47f, 0.26f)).Build("Ground");

  for (const game::NATION nation : {game::NATION::USA, game::NATION::GER}) {
    std::vector<const Entry*> row;
    float length = 0;
    for (const Entry& e : entries) {
      if (e.uid == game::UID::None || e.nation != nation) continue;
      row.push_back(&e);
      length += std::max(models::KindWidth(e.uid), 0.5f) + 0.9f;
    }
    float x = -length * 0.5f;
    // The player's side (the US here) is seen from behind, the opponent
    // from the front, as in a battle.
    const bool player = nation == game::NATION::USA;
    const float z = player ? -1.6f : 2.6f;
    for (const Entry* e : row) {
      const float w = std::max(models::KindWidth(e->uid), 0.5f);
      GameObject* copy = GameObject::Instantiate(*SourceOf(*e));
      copy->SetActive(true);
      copy->transform().SetPosition({x + w * 0.5f, 0, z});
      copy->transform().SetEulerAngles({0, player ? 0.0f : 180.0f, 0});
      // Still models: the view and its helpers on the root stay switched
      // off, as on every copy shown outside a battle.
      for (const auto& c : copy->components()) {
        if (!dynamic_cast<engine::Renderer*>(c.get())) c->SetEnabled(false);
      }
      x += w + 0.9f;
    }
  }
}

// A rifleman, an MG team and a mortar man in every animation state, in a
// row in front of the nations: the middle of each looping state, the end of
// each one-shot.
void BuildStateRow() {
  const char* states[] = {"combat_idle", "guard_run", "combat_shoot", "combat_throw", "death1", "death2", "death3"};
  float x = -17;
  for (const game::UID uid : {game::UID::U_Rifle, game::UID::G_MG, game::UID::U_Mortar}) {
    const Entry e{game::ToString(uid), game::NationOf(uid), uid};
    for (const char* state : states) {
      GameObject* copy = GameObject::Instantiate(*SourceOf(e));
      copy->SetActive(true);
      copy->transform().SetPosition({x, 0, -4.6f});
      copy->transform().SetEulerAngles({0, 150, 0});
      for (const auto& c : copy->components()) {
        if (!dynamic_cast<engine::Renderer*>(c.get())) c->SetEnabled(false);
      }
      if (auto* animator = copy->GetComponentInChildren<engine::Animator>(true)) {
        const bool once = std::string(state).rfind("death", 0) == 0 || std::string(state) == "combat_throw";
        animator->Play(state, 0, once ? (std::string(state) == "combat_throw" ? 0.45f : 1.0f) : 0.3f);
      }
      x += 1.2f;
    }
    x += 1.0f;
  }
}

void BuildLineup(engine::Scene&) {
  // As every set-up scene does before it shows units: the views made for
  // the battle rows look their effects up in the catalogue.
  Res::Load();
  const std::vector<Entry> entries = Entries();
  GameObject* canvasObj = GameObject::Create("Canvas");
  auto* canvas = canvasObj->AddComponent<engine::Canvas>();
  canvas->referenceResolution = kReferenceResolution;
  canvas->matchWidthOrHeight = 0.5f;
  canvasObj->AddComponent<engine::RectTransform>()->Stretch();
  BuildCloseUps(*canvasObj, entries);
  BuildBattleRows(entries);
  BuildStateRow();
}

}  // namespace

void RegisterLineupScene() { engine::SceneManager::AddScene(kLineupScene, BuildLineup); }

}  // namespace content
