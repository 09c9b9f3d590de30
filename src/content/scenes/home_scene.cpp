// The home screen: the gem balance with its video button, the three screens
// of the game, and the service buttons, over a small battle diorama in the
// theatre of the current level that a camera circles slowly.
#include <cmath>

#include "content/models/unit_models.h"
#include "content/scenes/battlefield.h"
#include "content/scenes/scenes.h"
#include "content/scenes/widgets.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "messaging/ad_start.h"
#include "messaging/native_host.h"
#include "messaging/shop_popup_opener.h"
#include "engine/application.h"
#include "engine/camera.h"
#include "engine/time.h"
#include "game/enums.h"
#include "progress/game_data.h"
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

// Circles the diorama once in four minutes, looking down on its middle.
class HomeCamera : public engine::ComponentOf<HomeCamera> {
 public:
  static constexpr float DEGREES_PER_SECOND = 1.5f;
  float angle = 200;

 protected:
  void Update() override {
    angle += DEGREES_PER_SECOND * engine::Time::unscaledDeltaTime();
    const float a = angle * 3.14159265f / 180.0f;
    const glm::vec3 eye(std::sin(a) * 25.0f, 10.0f, std::cos(a) * 25.0f);
    transform().SetPosition(eye);
    transform().LookAt(glm::vec3(0, 0, 2));
  }
};

// The menu stands at the left of a wide window, where the diorama fills the
// rest, and in the middle of an upright one, where there is no room beside it.
class HomeLayout : public engine::ComponentOf<HomeLayout> {
 protected:
  void Awake() override { Place(); }
  void Update() override { Place(); }

 private:
  void Place() {
    const bool upright = engine::Screen::width() < engine::Screen::height();
    const glm::vec2 offset = upright ? glm::vec2(0, -30) : glm::vec2(-360, -42);
    PlaceWidget(gameObject(), "MenuPanel", kCenter, {460, 372}, offset);
    PlaceWidget(gameObject(), "Menu", kCenter, {420, 340}, offset);
  }
};

// A still skirmish: two armour columns meeting across the centre line, with
// infantry around them. Models only: nothing here is simulated.
void BuildDiorama() {
  using game::UID;
  const struct {
    UID uid;
    float x, z, yaw;
  } pieces[] = {
      {UID::U_Sherman, -4, -9, 10},   {UID::U_HalfTrack, 2, -12, -5}, {UID::U_Jeep, 7, -8, 30},
      {UID::U_Rifle, -1, -5, 0},      {UID::U_Rifle, 1, -4.5f, 5},    {UID::U_MG, 3.5f, -5.5f, -10},
      {UID::U_Rifle, -6, -5, 15},     {UID::G_Tiger, 3, 10, 190},     {UID::G_PanzerIV, -5, 12, 175},
      {UID::G_Hanomag, 9, 13, 200},   {UID::G_Rifle, 0, 6, 180},      {UID::G_Rifle, -2.5f, 6.5f, 170},
      {UID::G_MG, 2, 5.5f, 185},      {UID::G_Pak40, -8, 7, 160},
  };
  for (const auto& p : pieces) {
    engine::GameObject* root = engine::GameObject::Create("Diorama/" + game::ToString(p.uid));
    BuildUnitModel(*root, p.uid);
    root->transform().SetPosition({p.x, 0, p.z});
    root->transform().SetEulerAngles({0, p.yaw, 0});
  }
}

}  // namespace

void BuildHomeScene(engine::Scene&) {
  // The scene behind the menu: the current level's theatre and a diorama.
  BuildBattlefield(TheatreOfLevel(GameData::GetCurrentLevel()), false, false);
  if (engine::GameObject* line = engine::GameObject::Find("CentreLine")) line->SetActive(false);
  BuildDiorama();
  MakeCamera(engine::Color(0.12f, 0.13f, 0.10f, 1))->AddComponent<HomeCamera>();
  engine::GameObject* canvas = MakeCanvas("Canvas", engine::Color(0, 0, 0, 0));
  // Upright windows: as wide as the row of service buttons, so that the
  // rest reads larger.
  canvas->GetComponent<CanvasFit>()->portraitReference = {1040, 1850};

  BGM::Create();
  canvas->AddComponent<HomeLayout>();
  engine::GameObject* scripts = engine::GameObject::Create("HomeScripts");
  // The language table, for the labels below.
  scripts->AddComponent<setup::LanguageLoader>();
  SceneLoader* loader = scripts->AddComponent<SceneLoader>();
  ADStart* service = scripts->AddComponent<ADStart>();

  // The title on a band that keeps it legible over any sky.
  // Below the row of the gem box and the top buttons (20..70) and above the
  // menu (from 216 on a wide window), with room to spare either side.
  MakePanel(*canvas, "TitleBand", kTop, {760, 112}, {0, -90});
  engine::Text* title = MakeText(*canvas, "Title", "Battle Simulator", kTop, {720, 76}, {0, -90}, style::kTitle);
  title->bold = true;
  title->color = style::kAccent;
  Localize(title->gameObject(), "Battle Simulator");
  Localize(MakeText(*canvas, "Subtitle", "Second World War", kTop, {720, 34}, {0, -164}, style::kHeading)->gameObject(),
           "Second World War");

  engine::GameObject& gem =
      MakePanel(*canvas, "Gem", kTopRight, {300, 50}, {-20, -20})->gameObject();
  Localize(MakeText(gem, "Caption", "Gems", {0, 0.5f}, {90, 44}, {10, 0}, style::kBody, engine::TextAnchor::MiddleLeft)
               ->gameObject(),
           "Gems");
  engine::Text* amount = MakeText(gem, "Text", "0", {0.5f, 0.5f}, {130, 44}, {10, 0}, style::kHeading);
  amount->color = style::kGem;
  scripts->AddComponent<Init>()->AmountGem = amount;
  ShopPopupOpener* shop = gem.AddComponent<ShopPopupOpener>();
  shop->AmountGem = amount;
  // The gem video, offered only where the host can play one.
  MakeButton(gem, "Add", "+", {1.0f, 0.5f}, {44, 44}, {-27, 0}, shop, [shop] { shop->OpenPopup(); })
      ->gameObject()
      .SetActive(NativePlayer::HasAdProvider());

  // The menu stands to the left; the diorama fills the rest of the picture.
  MakePanel(*canvas, "MenuPanel", kCenter, {460, 372}, {-360, -42});
  engine::GameObject* menu = MakeRect(*canvas, "Menu", kCenter, {420, 340}, {-360, -42});
  Localize(MakeIconButton(*menu, "Level", "Campaign", Icon::Campaign, kTop, {400, 70}, {0, 0}, loader,
                          [loader] { loader->AsyncLoadLevel(); })->gameObject(),
           "Campaign");
  MakeText(*menu, "LevelText", "", kTop, {400, 28}, {0, -74}, style::kBody)->gameObject().AddComponent<LevelText>();
  Localize(MakeIconButton(*menu, "Custom", "Custom battle", Icon::Custom, kTop, {400, 70}, {0, -110}, loader,
                          [loader] { loader->AsyncLoadCustom(); })->gameObject(),
           "Custom battle");
  Localize(MakeIconButton(*menu, "Stat", "Unit catalogue", Icon::Catalogue, kTop, {400, 70}, {0, -190}, loader,
                          [loader] { loader->LoadStat(); })->gameObject(),
           "Unit catalogue");
  Localize(MakeIconButton(*menu, "Settings", "Settings", Icon::Settings, kTop, {400, 70}, {0, -270}, canvas,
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
