// The unit catalogue, until its screen is built: its start-up and the gem
// balance.
#include "content/scenes/placeholder.h"
#include "content/scenes/scenes.h"
#include "content/scenes/setup_scene.h"
#include "content/scenes/widgets.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "progress/init.h"

namespace content {

void BuildStatScene(engine::Scene&) {
  engine::GameObject* scripts = engine::GameObject::Create("StatScripts");
  scripts->AddComponent<SetupScene>();
  engine::GameObject* canvas = BuildPlaceholderScreen("Unit catalogue");
  engine::GameObject& gem =
      MakeImage(*canvas, "Gem", kTopRight, {260, 60}, {-20, -20}, engine::Color(0.1f, 0.1f, 0.1f, 0.8f))
          ->gameObject();
  scripts->AddComponent<Init>()->AmountGem = MakeText(gem, "Text", "0", kCenter, {240, 50}, {0, 0}, 28);
}

}  // namespace content
