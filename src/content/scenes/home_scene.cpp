// The home screen: the gem balance with its video button, the three screens
// of the game, and the service buttons.
#include "content/scenes/scenes.h"
#include "content/scenes/widgets.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "messaging/ad_start.h"
#include "messaging/shop_popup_opener.h"
#include "progress/init.h"
#include "progress/level_text.h"
#include "progress/scene_loader.h"

namespace content {

void BuildHomeScene(engine::Scene&) {
  MakeCamera(engine::Color(0.12f, 0.13f, 0.10f, 1));
  engine::GameObject* canvas = MakeCanvas("Canvas", engine::Color(0.20f, 0.22f, 0.17f, 1));
  // Upright windows: as wide as the row of service buttons, so that the
  // rest reads larger.
  canvas->GetComponent<CanvasFit>()->portraitReference = {1040, 1850};

  engine::GameObject* scripts = engine::GameObject::Create("HomeScripts");
  SceneLoader* loader = scripts->AddComponent<SceneLoader>();
  ADStart* service = scripts->AddComponent<ADStart>();

  MakeText(*canvas, "Title", "Battle Simulator", kTop, {900, 90}, {0, -60}, 64)->bold = true;
  MakeText(*canvas, "Subtitle", "Second World War", kTop, {900, 40}, {0, -150}, 26);

  engine::GameObject& gem =
      MakeImage(*canvas, "Gem", kTopRight, {260, 60}, {-20, -20}, engine::Color(0.1f, 0.1f, 0.1f, 0.8f))
          ->gameObject();
  engine::Text* amount = MakeText(gem, "Text", "0", {0.4f, 0.5f}, {170, 50}, {0, 0}, 28);
  scripts->AddComponent<Init>()->AmountGem = amount;
  ShopPopupOpener* shop = gem.AddComponent<ShopPopupOpener>();
  shop->AmountGem = amount;
  MakeButton(gem, "Add", "+", {1.0f, 0.5f}, {56, 56}, {-30, 0}, shop, [shop] { shop->OpenPopup(); });

  engine::GameObject* menu = MakeRect(*canvas, "Menu", kCenter, {420, 320}, {0, -20});
  MakeButton(*menu, "Level", "Campaign", kTop, {400, 80}, {0, 0}, loader,
             [loader] { loader->AsyncLoadLevel(); });
  MakeText(*menu, "LevelText", "", kTop, {400, 28}, {0, -84}, 20)->gameObject().AddComponent<LevelText>();
  MakeButton(*menu, "Custom", "Custom battle", kTop, {400, 80}, {0, -130}, loader,
             [loader] { loader->AsyncLoadCustom(); });
  MakeButton(*menu, "Stat", "Unit catalogue", kTop, {400, 80}, {0, -240}, loader,
             [loader] { loader->LoadStat(); });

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
    MakeButton(*bar, b.name, b.label, kCenter, {220, 60}, {x, 0}, service,
               [service, press] { (service->*press)(); });
    x += 250;
  }
}

}  // namespace content
