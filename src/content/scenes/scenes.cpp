#include "content/scenes/scenes.h"

#include "content/templates/unit_templates.h"
#include "content/effects/effects_scene.h"
#include "content/scenes/crews_scene.h"
#include "content/scenes/setup_widgets.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "messaging/desktop_host.h"

namespace content {

namespace {

// The desktop host's information panel (support, more games, privacy) and
// its simulated videos, in the screens' look.
void BuildServicePanel(engine::GameObject& root, DesktopAdOverlay& overlay) {
  engine::GameObject& panel = MakePanel(root, "Panel", kCenter, {640, 360}, {0, 0}, style::kPanelStrong)->gameObject();
  engine::Text* title = MakeText(panel, "Title", "", kCenter, {600, 60}, {0, 120}, style::kLarge);
  title->bold = true;
  title->color = style::kAccent;
  overlay.title = title;
  overlay.body = MakeText(panel, "Body", "", kCenter, {580, 100}, {0, 30}, style::kBody);
  overlay.countdown = MakeText(panel, "Countdown", "", kCenter, {600, 40}, {0, -60}, style::kButtonText);
  DesktopAdOverlay* owner = &overlay;
  KeyButton(panel, "Close", "Close", kCenter, {200, 56}, {0, -135}, owner, [owner] { owner->Close(); });
}

}  // namespace

void RegisterScenes() {
  RegisterTemplates();
  DesktopHost::panelBuilder() = BuildServicePanel;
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
