/*
 * Switches to another scene; the two play modes are stored before their load starts, so the next
 * scene can read the choice, while LoadStat leaves the mode as it was.
 */
#include "progress/scene_loader.h"

#include "engine/scene.h"
#include "engine/settings.h"
#include "messaging/android_tool.h"
#include "progress/game_data.h"

void SceneLoader::AsyncLoadLevel() {
  engine::Settings::SetString(GameData::Mode, "Level");
  engine::SceneManager::LoadSceneAsync(Lobby);
}

void SceneLoader::AsyncLoadCustom() {
  engine::Settings::SetString(GameData::Mode, "Custom");
  engine::SceneManager::LoadSceneAsync(Custom);
}

void SceneLoader::LoadStat() {
  AndroidTool::single()->Ad2Func();
  engine::SceneManager::LoadScene(Stat);
}
