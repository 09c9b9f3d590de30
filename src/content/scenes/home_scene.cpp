// The home screen: the gem balance with its video button, the three screens
// of the game, and the service buttons.
#include "content/scenes/scenes.h"
#include "content/scenes/widgets.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "messaging/ad_start.h"
#include "messaging/native_host.h"
#include "messaging/shop_popup_opener.h"
#include "progress/init.h"
#include "progress/level_text.h"
#include "progress/scene_loader.h"
#include "setup/ui_text.h"
#include "sound/sound_manager.h"

namespace content {
namespace {

// The text widget of a label or of a button's "Text" shows key's text of the
// language table.
void Localize(engine::GameObject& object, const std::string& key) {
  engine::GameObject* target = &object;
  if (object.GetComponent<engine::Text>() == nullptr) {
    if (engine::Transform* label = object.transform().Find("Text")) target = &label->gameObject();
  }
  target->AddComponent<setup::LocalizedText>()->key = key;
}

}  // namespace

void BuildHomeScene(engine::Scene&) {
  MakeCamera(engine::Color(0.12f, 0.13f, 0.10f, 1));
  engine::GameObject* canvas = MakeCanvas("Canvas", engine::Color(0.20f, 0.22f, 0.17f, 1));
  // Upright windows: as wide as the row of service buttons, so that the
  // rest reads larger.
  canvas->GetComponent<CanvasFit>()->portraitReference = {1040, 1850};

  BGM::Create();
  engine::GameObject* scripts = engine::GameObject::Create("HomeScripts");
  // The language table, for the labels below.
  scripts->AddComponent<setup::LanguageLoader>();
  SceneLoader* loader = scripts->AddComponent<SceneLoader>();
  ADStart* service = scripts->AddComponent<ADStart>();

  engine::Text* title = MakeText(*canvas, "Title", "Battle Simulator", kTop, {900, 90}, {0, -60}, 64);
  title->bold = true;
  Localize(title->gameObject(), "Battle Simulator");
  Localize(MakeText(*canvas, "Subtitle", "Second World War", kTop, {900, 40}, {0, -150}, 26)->gameObject(),
           "Second World War");

  engine::GameObject& gem =
      MakeImage(*canvas, "Gem", kTopRight, {300, 60}, {-20, -20}, engine::Color(0.1f, 0.1f, 0.1f, 0.8f))
          ->gameObject();
  Localize(MakeText(gem, "Caption", "Gems", {0, 0.5f}, {90, 50}, {10, 0}, 20, engine::TextAnchor::MiddleLeft)
               ->gameObject(),
           "Gems");
  engine::Text* amount = MakeText(gem, "Text", "0", {0.5f, 0.5f}, {130, 50}, {10, 0}, 28);
  amount->color = engine::Color(0.55f, 0.85f, 1.0f, 1);
  scripts->AddComponent<Init>()->AmountGem = amount;
  ShopPopupOpener* shop = gem.AddComponent<ShopPopupOpener>();
  shop->AmountGem = amount;
  // The gem video, offered only where the host can play one.
  MakeButton(gem, "Add", "+", {1.0f, 0.5f}, {56, 56}, {-30, 0}, shop, [shop] { shop->OpenPopup(); })
      ->gameObject()
      .SetActive(NativePlayer::HasAdProvider());

  engine::GameObject* menu = MakeRect(*canvas, "Menu", kCenter, {420, 340}, {0, -30});
  Localize(MakeButton(*menu, "Level", "Campaign", kTop, {400, 70}, {0, 0}, loader,
                      [loader] { loader->AsyncLoadLevel(); })->gameObject(),
           "Campaign");
  MakeText(*menu, "LevelText", "", kTop, {400, 28}, {0, -74}, 20)->gameObject().AddComponent<LevelText>();
  Localize(MakeButton(*menu, "Custom", "Custom battle", kTop, {400, 70}, {0, -110}, loader,
                      [loader] { loader->AsyncLoadCustom(); })->gameObject(),
           "Custom battle");
  Localize(MakeButton(*menu, "Stat", "Unit catalogue", kTop, {400, 70}, {0, -190}, loader,
                      [loader] { loader->LoadStat(); })->gameObject(),
           "Unit catalogue");
  Localize(MakeButton(*menu, "Settings", "Settings", kTop, {400, 70}, {0, -270}, canvas,
                      [] { engine::SceneManager::LoadScene("Settings"); })->gameObject(),
           "Settings");

  Localize(MakeButton(*canvas, "Replays", "Replays", kTopLeft, {200, 50}, {230, -20}, canvas,
                      [] { engine::SceneManager::LoadScene("Replays"); })->gameObject(),
           "Replays");

  // The designers' way into the stage editor, small and out of the players' path.
  Localize(MakeButton(*canvas, "Editor", "Stage editor", kTopLeft, {200, 50}, {20, -20}, canvas,
                      [] { engine::SceneManager::LoadScene("Editor"); })->gameObject(),
           "Stage editor");

  engine::GameObject* bar = MakeRect(*canvas, "Service", kBottom, {1000, 70}, {0, 55});
  const struct {
    const char* name;
    const char* label;
    void (ADStart::*press)();
  } buttons[] = {
      {"KeFu", "Support", &ADStart::KeFuBtn},
      {"More", "More games", &ADStart::MoreBtn},
      {"YinSi", "Privacy", &ADStart::YinSiBtn},
      {"Quit", "Quit", &ADStart::QuitBtn},
  };
  float x = -375;
  for (const auto& b : buttons) {
    const auto press = b.press;
    Localize(MakeButton(*bar, b.name, b.label, kCenter, {220, 60}, {x, 0}, service,
                        [service, press] { (service->*press)(); })->gameObject(),
             b.label);
    x += 250;
  }
}

}  // namespace content
