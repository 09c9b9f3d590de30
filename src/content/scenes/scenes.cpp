#include "content/scenes/scenes.h"

#include "content/templates/unit_templates.h"
#include "content/effects/effects_scene.h"
#include "content/scenes/crews_scene.h"
#include "engine/scene.h"

namespace content {

void RegisterScenes() {
  RegisterTemplates();
  engine::SceneManager::AddScene("Home", BuildHomeScene);
  engine::SceneManager::AddScene("Lobby", BuildLobbyScene);
  engine::SceneManager::AddScene("Custom", BuildCustomScene);
  engine::SceneManager::AddScene("Stat", BuildStatScene);
  engine::SceneManager::AddScene("Game", BuildGameScene);
  engine::SceneManager::AddScene("Editor", BuildEditorScene);
  engine::SceneManager::AddScene("Settings", BuildSettingsScene);
  engine::SceneManager::AddScene("Replays", BuildReplaysScene);
  engine::SceneManager::AddScene(effects::kEffectsScene, effects::BuildEffectsScene);
  engine::SceneManager::AddScene(kCrewsScene, BuildCrewsScene);
}

}  // namespace content
