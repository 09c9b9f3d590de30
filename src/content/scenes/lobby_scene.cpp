// The level lobby, until its screen is built: the start-up of a set-up scene,
// the engine-object pool and the notification bus the lobby uses.
#include "content/scenes/placeholder.h"
#include "content/scenes/scenes.h"
#include "content/scenes/setup_scene.h"
#include "engine/game_object.h"
#include "messaging/notification_center.h"
#include "view/my_pool.h"

namespace content {

void BuildLobbyScene(engine::Scene&) {
  engine::GameObject* scripts = engine::GameObject::Create("LobbyScripts");
  scripts->AddComponent<SetupScene>();
  scripts->AddComponent<MyPool>();
  engine::GameObject::Create("NotificationCenter")->AddComponent<NotificationCenter>();
  BuildPlaceholderScreen("Lobby");
}

}  // namespace content
