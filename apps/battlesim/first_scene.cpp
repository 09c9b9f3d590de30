#include "first_scene.h"

#include <cstdio>

#include "content/models/card_sprites.h"
#include "content/models/lineup_sheet.h"
#include "content/scenes/scenes.h"
#include "engine/scene.h"
#include "setup/sample_battle.h"

namespace app {

bool LoadFirstScene(const Options& options, DemoOptions demo, BattleSession& battle) {
  content::RegisterScenes();
  content::RegisterCardSprites();
  RegisterDemoScene(demo);
  if (!options.lineup.empty()) {
    content::RegisterLineupScene();
    engine::SceneManager::LoadScene(content::kLineupScene);
    return true;
  }
  if (BattleSession::Wanted(options)) {
    std::string error;
    if (battle.Start(error)) return true;
    std::fprintf(stderr, "battlesim: %s\n", error.c_str());
    return false;
  }
  if (!options.scene.empty() && !engine::SceneManager::HasScene(options.scene)) {
    std::fprintf(stderr, "battlesim: no scene named '%s' (see --help for the scenes)\n", options.scene.c_str());
    return false;
  }
  // The battle scene on its own shows a sample battle rather than an empty field.
  if (options.scene == "Game" && !setup::PrepareSampleBattle()) {
    std::fputs("battlesim: the sample battle cannot be prepared (see the lines above)\n", stderr);
    return false;
  }
  const std::string first = !options.scene.empty() ? options.scene : options.demo ? kDemoScene : content::kFirstScene;
  engine::SceneManager::LoadScene(first);
  return true;
}

// The same test as in LoadFirstScene, so both agree on what counts as a battle run.
std::string SettingsPathFor(const Options& options) { return BattleSession::Wanted(options) ? ":memory:" : ""; }

}  // namespace app
