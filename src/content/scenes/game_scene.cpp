// The battle scene, until its screen is built: the engine-object pool and the
// notification bus the battle result uses. The battle loads no tables; it
// uses what the set-up scene before it loaded.
#include "content/scenes/placeholder.h"
#include "content/scenes/scenes.h"
#include "engine/game_object.h"
#include "messaging/notification_center.h"
#include "view/my_pool.h"

namespace content {

void BuildGameScene(engine::Scene&) {
  engine::GameObject::Create("MyPool")->AddComponent<MyPool>();
  engine::GameObject::Create("NotificationCenter")->AddComponent<NotificationCenter>();
  BuildPlaceholderScreen("Battle");
}

}  // namespace content
