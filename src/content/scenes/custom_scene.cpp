// The custom battle set-up, until its screen is built.
#include "content/scenes/placeholder.h"
#include "content/scenes/scenes.h"
#include "content/scenes/setup_scene.h"
#include "engine/game_object.h"
#include "view/my_pool.h"

namespace content {

void BuildCustomScene(engine::Scene&) {
  engine::GameObject* scripts = engine::GameObject::Create("CustomScripts");
  scripts->AddComponent<SetupScene>();
  scripts->AddComponent<MyPool>();
  BuildPlaceholderScreen("Custom battle");
}

}  // namespace content
