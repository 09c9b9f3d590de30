/*
 * Builds the motionless unit figures of the set-up screens and gives them colliders for picking.
 * MakeStillFigure copies the kind's template or falls back to a block made by MakeStandIn, then
 * switches off the view components it finds. AddPickBox is a separate step for callers that need
 * the figure to be hit by a tap.
 */
#include "setup/still_figure.h"

#include <vector>

#include "engine/game_object.h"
#include "engine/mesh.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "game/stat.h"
#include "game/unit_view.h"
#include "view/res.h"
#include "view/util.h"
#include "view/view_constant.h"

namespace setup {
namespace {

// Kinds whose name starts with "G_" are grey, all others olive, so the two groups can be told
// apart without models.
engine::Color StandInColor(game::UID uid) {
  const std::string name = game::ToString(uid);
  return name.rfind("G_", 0) == 0 ? engine::Color(0.45f, 0.47f, 0.50f, 1) : engine::Color(0.42f, 0.48f, 0.30f, 1);
}

engine::GameObject* MakeStandIn(game::UID uid) {
  const game::Props* props = game::Stat::Get(uid);
  // Missing props or a width of 0 fall back to 0.5, so the block is still visible. Outside type H
  // the height grows with the width: a width of 2 gives 0.6 * 2 + 0.4 = 1.6.
  const float width = props != nullptr && props->_width > 0 ? Util::ToFloat(props->_width) : 0.5f;
  const float height = props != nullptr && props->_type == game::UNIT_TYPE::H ? 1.0f : 0.6f * width + 0.4f;
  engine::GameObject* figure = engine::GameObject::Create(game::ToString(uid));
  engine::MeshBuilder builder;
  // Centred at half its height, so the block rests on y = 0 of the figure.
  builder.AddBox({0, height / 2, 0}, {width, height, width}, StandInColor(uid));
  // A lighter nose shows which way the figure faces.
  builder.AddBox({0, height * 0.75f, width * 0.4f}, {width * 0.3f, height * 0.3f, width * 0.3f},
                 engine::Color(0.9f, 0.85f, 0.6f, 1));
  figure->AddComponent<engine::MeshRenderer>()->mesh = builder.Build("StandIn");
  return figure;
}

}  // namespace

engine::GameObject* MakeStillFigure(game::UID uid, const glm::vec3& position, const glm::quat& rotation) {
  engine::GameObject* figure = nullptr;
  if (const engine::GameObject* original = Res::GetTemplate(uid)) {
    figure = engine::GameObject::Instantiate(*original, position, rotation);
  } else {
    figure = MakeStandIn(uid);
    figure->transform().SetPositionAndRotation(position, rotation);
  }
  std::vector<engine::Component*> components;
  figure->GetComponentsInChildren(components, true);
  for (engine::Component* component : components) {
    // The view contract is an interface beside Component, so a cast at run time finds it whatever
    // the concrete class is.
    if (dynamic_cast<game::IUnitView*>(component) != nullptr) component->SetEnabled(false);
  }
  return figure;
}

void AddPickBox(engine::GameObject& figure, game::UNIT_TYPE type) {
  figure.SetLayer(VIEW_CONSTANT::UNIT_LAYER);
  auto* box = figure.AddComponent<engine::BoxCollider>();
  // In each case below the centre's y is half the box's height, so the box stands on the ground:
  // 0.7 for a height of 1.4.
  switch (type) {
    case game::UNIT_TYPE::H:
      box->center = {0, 0.5f, 0};
      box->size = {0.5f, 1.0f, 0.5f};
      break;
    case game::UNIT_TYPE::L:
      box->center = {0, 0.7f, 0};
      box->size = {1.4f, 1.4f, 1.4f};
      break;
    case game::UNIT_TYPE::M:
      box->center = {0, 0.8f, 0};
      box->size = {2.0f, 1.6f, 2.0f};
      break;
    default:
      break;
  }
}

}  // namespace setup
