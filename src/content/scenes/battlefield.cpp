#include "content/scenes/battlefield.h"

#include "engine/color.h"
#include "engine/game_object.h"
#include "engine/mesh.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "view/view_constant.h"

namespace content {

void BuildBattlefield() {
  engine::GameObject* sun = engine::GameObject::Create("Directional Light");
  sun->transform().SetEulerAngles({55, -30, 0});
  auto* light = sun->AddComponent<engine::Light>();
  light->color = engine::Color(1.0f, 0.96f, 0.88f);
  light->intensity = 0.8f;

  engine::MeshBuilder builder;
  // Beyond the field, then the two halves slightly raised above it.
  // Wide enough to fill the set-up screens' narrow lens in an upright window.
  builder.AddQuadXZ({0, -0.02f, 0}, 800, 1000, engine::Color(0.33f, 0.40f, 0.24f, 1));
  builder.AddQuadXZ({0, 0, -20}, 52, 40, engine::Color(0.42f, 0.52f, 0.32f, 1));
  builder.AddQuadXZ({0, 0, 20}, 52, 40, engine::Color(0.52f, 0.46f, 0.32f, 1));
  builder.AddBox({0, 0.02f, 0}, {52, 0.04f, 0.25f}, engine::Color(0.92f, 0.90f, 0.80f, 1));
  engine::GameObject* ground = engine::GameObject::Create("Ground");
  ground->SetLayer(VIEW_CONSTANT::TERRAIN_LAYER);
  auto* renderer = ground->AddComponent<engine::MeshRenderer>();
  renderer->mesh = builder.Build("Battlefield");
  renderer->castShadows = false;
  ground->AddComponent<engine::GroundPlane>();
}

}  // namespace content
