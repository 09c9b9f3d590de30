// The battle scene: the battlefield, the camera rig, the overlay with the
// flags, counts, countdown, result text, pause and speed controls and the
// viewpoint button, the driver on "GameManager" with the result popup's
// opener, the engine-object pool and the notification bus. The battle loads
// no tables; it uses what the set-up scene before it loaded.
#include "content/scenes/game_scene.h"

#include "content/scenes/battlefield.h"

#include "camera/camera_toggle.h"
#include "camera/my_camera.h"
#include "content/scenes/scenes.h"
#include "content/scenes/settings_scene.h"
#include "content/scenes/setup_widgets.h"
#include "content/scenes/widgets.h"
#include "engine/application.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/mesh.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "match/game_manager.h"
#include "match/game_ui.h"
#include "match/result_popup_opener.h"
#include "match/unit_panel.h"
#include "match/value_chart.h"
#include "match/win_popup.h"
#include "messaging/no_ad_popup.h"
#include "messaging/notification_center.h"
#include "setup/ui_text.h"
#include "sound/sound_service.h"
#include "view/camera_shake.h"
#include "view/my_pool.h"
#include "progress/game_data.h"
#include "progress/lang.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;

constexpr const char* kWinPopupTemplate = "Prefabs/UI/WinPopup";
const Color kPanel = style::kPanel;
const Color kPanelStrong = style::kPanelStrong;

// The field in the theatre of the current level (a custom battle takes the
// lobby's level too), with its sun and sky; the centre line fades once the
// countdown is over.
void BuildWorld() {
  BuildBattlefield(TheatreOfLevel(GameData::GetCurrentLevel()), true, false);
}

// The rig "MyCamera" / "Tilt" / "Camera". The shake swings the camera
// object itself: it holds that object's local x and y at 0 and keeps its z,
// the zoom.
MyCamera* BuildCameraRig() {
  GameObject* rig = GameObject::Create("MyCamera");
  GameObject* tilt = GameObject::Create("Tilt", &rig->transform());
  GameObject* cameraObject = GameObject::Create("Camera", &tilt->transform());
  // The tag goes on the innermost object, the one that carries the Camera component.
  cameraObject->SetTag("MainCamera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->backgroundColor = Color(0.58f, 0.69f, 0.80f);
  camera->fieldOfView = 50;
  camera->nearClipPlane = 0.5f;
  camera->farClipPlane = 400;
  cameraObject->AddComponent<CameraShake>();
  auto* myCamera = rig->AddComponent<MyCamera>();
  // The field ends at 26 in x and 40 in z, so these limits lie 4 and 5 units outside it.
  myCamera->MIN_X = -30;
  myCamera->MAX_X = 30;
  myCamera->MIN_Z = -45;
  myCamera->MAX_Z = 45;
  myCamera->MIN_ZOOM = 10;
  myCamera->MAX_ZOOM = 90;
  myCamera->_checkOverUI = true;
  // The scene starts at the viewpoint the toggle's first label names.
  const float* view = CameraToggle::_presets[0];
  // A preset holds x, z, turn, tilt and the camera's local z, in that order. They are spread over
  // three nested objects: the rig moves and turns, "Tilt" pitches, and the camera slides along its
  // own axis, so one can change without disturbing the others.
  rig->transform().SetPosition({view[0], 0, view[1]});
  rig->transform().SetEulerAngles({0, view[2], 0});
  tilt->transform().SetLocalEulerAngles({view[3], 0, 0});
  cameraObject->transform().SetLocalPosition({0, 0, view[4]});
  return myCamera;
}

// A button whose label is the language table's text of label.
engine::Button* Button(GameObject& parent, const std::string& name, const std::string& label, const glm::vec2& anchor,
                       const glm::vec2& size, const glm::vec2& offset, void (GameUI::*press)()) {
  engine::Button* button = MakeButton(parent, name, label, anchor, size, offset, nullptr, [press] {
    if (GameUI* ui = GameUI::Instance()) (ui->*press)();
  });
  if (engine::Transform* text = button->transform().Find("Text")) {
    text->gameObject().AddComponent<setup::LocalizedText>()->key = label;
  }
  return button;
}

// Shows the key hints or the touch hints, whichever input the player used
// last.
class HintsForInput : public engine::ComponentOf<HintsForInput> {
 public:
  engine::WeakRef<GameObject> desktop;
  engine::WeakRef<GameObject> touch;

  void Show() {
    const bool fingers = InputKind::LastWasTouch();
    if (GameObject* d = desktop.Get(); d && d->activeSelf() == fingers) d->SetActive(!fingers);
    if (GameObject* t = touch.Get(); t && t->activeSelf() != fingers) t->SetActive(fingers);
  }

 protected:
  void Update() override { Show(); }
};

// The overlay laid out again for an upright window (a phone held upright),
// whose canvas is 720 units wide: the speed control beside Pause and Leave,
// the scores under them, the hints on two lines, the unit panel, viewpoint
// and health bars buttons side by side above them. Wide windows keep the
// builder's layout.
class BattleLayout : public engine::ComponentOf<BattleLayout> {
 protected:
  void Awake() override { Apply(); }
  void Update() override { Apply(); }

 private:
  struct Spot {
    glm::vec2 anchor, size, offset;
  };
  struct Place {
    const char* path;
    Spot wide, tall;
    float shadedFont;  // 0: not a shaded label
  };

  void Apply() {
    const bool upright = engine::Screen::height() > engine::Screen::width();
    if (applied_ && upright == upright_) return;
    applied_ = true;
    upright_ = upright;
    static const Place places[] = {
        {"Scores", {kTop, {400, 70}, {-40, -10}}, {kTop, {400, 70}, {0, -100}}, 0},
        {"Paused", {kTop, {560, 70}, {0, -92}}, {kTop, {560, 70}, {0, -180}}, 0},
        {"EndMessage", {kTop, {800, 90}, {0, -120}}, {kTop, {700, 90}, {0, -260}}, style::kTitle},
        {"Replay", {kTop, {1000, 56}, {0, -84}}, {kTop, {700, 56}, {0, -180}}, style::kBody},
        {"KeyHints", {kBottomLeft, {1000, 30}, {10, 8}}, {kBottomLeft, {700, 52}, {10, 8}}, 0},
        {"KeyHints/Hint", {kCenter, {984, 28}, {0, 0}}, {kCenter, {684, 50}, {0, 0}}, 0},
        {"KeyHints/TouchHint", {kCenter, {984, 28}, {0, 0}}, {kCenter, {684, 50}, {0, 0}}, 0},
        {"UnitPanel", {kBottomLeft, {460, 104}, {16, 72}}, {kBottomLeft, {454, 104}, {10, 70}}, 0},
        {"View", {kBottomRight, {230, 64}, {-20, 48}}, {kBottomRight, {230, 64}, {-10, 70}}, 0},
        {"HealthBars", {kBottomRight, {230, 44}, {-20, 120}}, {kBottomRight, {230, 44}, {-10, 144}}, 0},
        {"Diagnostics", {kBottomLeft, {900, 28}, {16, 40}}, {kBottomLeft, {690, 28}, {16, 66}}, 0},
    };
    GameObject& root = gameObject();
    for (const Place& p : places) {
      const Spot& s = upright ? p.tall : p.wide;
      if (p.shadedFont > 0) {
        PlaceShaded(root, p.path, s.anchor, s.size, s.offset, p.shadedFont);
      } else {
        PlaceWidget(root, p.path, s.anchor, s.size, s.offset);
      }
    }
  }

  bool applied_ = false;
  bool upright_ = false;
};

// "Scores" with both flags and counts.
void BuildScores(GameObject& overlay) {
  GameObject& scores = MakePanel(overlay, "Scores", kTop, {400, 70}, {-40, -10}, kPanel)->gameObject();
  // The flags show nothing until the rules name the nations.
  MakeImage(scores, "DownImage", {0, 0.5f}, {78, 52}, {10, 0}, Color(0, 0, 0, 0))->preserveAspect = true;
  engine::Text* down = MakeText(scores, "DownScore", "0", {0, 0.5f}, {100, 60}, {90, 0}, style::kLarge);
  down->bold = true;
  down->color = style::kDownSide;
  Label(scores, "Versus", "vs", kCenter, {60, 60}, {0, 0}, style::kButtonText);
  engine::Text* up = MakeText(scores, "UpScore", "0", {1, 0.5f}, {100, 60}, {-90, 0}, style::kLarge);
  up->bold = true;
  up->color = style::kUpSide;
  MakeImage(scores, "UpImage", {1, 0.5f}, {78, 52}, {-10, 0}, Color(0, 0, 0, 0))->preserveAspect = true;
}

void BuildSpeedControl(GameObject& overlay, GameUI& ui) {
  GameObject& bar = MakePanel(overlay, "Speed", kTopRight, {396, 78}, {-10, -10}, kPanel)->gameObject();
  engine::Text* label = MakeText(bar, "Label", "1x", {0, 0.5f}, {80, 50}, {2, 0}, style::kBody);
  label->bold = true;
  ui._speedText = label;
  // Each button carries its key under it.
  const struct {
    const char* name;
    const char* text;
    const char* key;
    float speed;
  } speeds[] = {{"Pause", "II", "Space", 0},
                {"Half", "0.5x", "1", 0.5f},
                {"Normal", "1x", "2", 1},
                {"Double", "2x", "3", 2},
                {"Quad", "4x", "4", 4}};
  float x = 84;
  for (const auto& s : speeds) {
    const float speed = s.speed;
    MakeButton(bar, s.name, s.text, {0, 0.5f}, {58, 46}, {x, 8}, nullptr, [speed] {
      if (GameUI* g = GameUI::Instance()) g->SetSpeed(speed);
    });
    engine::Text* key = MakeText(bar, std::string(s.name) + "Key", s.key, {0, 0.5f}, {58, 18}, {x, -26}, style::kSmall);
    key->color = style::kMuted;
    x += 62;
  }
}

void BuildViewButton(GameObject& overlay) {
  GameObject& view = MakePanel(overlay, "View", kBottomRight, {230, 64}, {-20, 48}, kPanel)->gameObject();
  auto* toggle = view.AddComponent<CameraToggle>();
  const char* names[] = {"Side view", "Behind", "From above"};
  const Color colors[] = {{0.95f, 0.75f, 0.35f, 1}, {0.55f, 0.80f, 1.0f, 1}, {0.70f, 0.95f, 0.60f, 1}};
  for (int i = 0; i < 3; ++i) {
    toggle->_texts.push_back(&Label(view, std::string("Text") + std::to_string(i), names[i], {0, 0.5f}, {160, 50},
                                       {62, 0}, style::kBody, engine::TextAnchor::MiddleLeft)
                                  ->gameObject());
    toggle->_images.push_back(&MakeImage(view, std::string("Image") + std::to_string(i), {0, 0.5f}, {36, 36}, {14, 0},
                                         colors[i])
                                   ->gameObject());
  }
  // What the camera does when it stands at none of the viewpoints.
  engine::Text* state = MakeText(view, "State", "", {0, 0.5f}, {166, 56}, {60, 0}, style::kSmall, engine::TextAnchor::MiddleLeft);
  state->gameObject().SetActive(false);
  toggle->_stateText = &state->gameObject();
  toggle->_freeLabel = Lang::Text("Free view");
  auto* button = view.AddComponent<engine::Button>();
  button->onClick.AddListener(toggle, [toggle] { toggle->Toggle(); });
}

// The selected unit's panel at the lower left, the health bars' layer under
// every other widget, and the health bars button over the view button.
void BuildUnitPanel(GameObject& overlay, GameObject& bars) {
  auto* watch = overlay.AddComponent<UnitPanel>();
  bars.AddComponent<engine::RectTransform>()->Stretch();
  watch->_bars = &bars;

  GameObject& panel = MakePanel(overlay, "UnitPanel", kBottomLeft, {460, 104}, {16, 72}, kPanelStrong)->gameObject();
  engine::Text* title = MakeText(panel, "Title", "", kTopLeft, {300, 40}, {14, -6}, style::kButtonText, engine::TextAnchor::MiddleLeft);
  title->bold = true;
  watch->_title = title;
  watch->_details = MakeText(panel, "Details", "", kBottomLeft, {440, 40}, {14, 10}, style::kBody, engine::TextAnchor::MiddleLeft);
  engine::Button* follow = MakeButton(panel, "Follow", "Follow (F)", kTopRight, {140, 42}, {-10, -8}, watch,
                                      [watch] { watch->ToggleFollow(); });
  watch->_followText = follow->transform().Find("Text")->gameObject().GetComponent<engine::Text>();
  panel.SetActive(false);
  watch->_panel = &panel;

  engine::Button* toggle = MakeButton(overlay, "HealthBars", "Health bars: off (H)", kBottomRight, {230, 44},
                                      {-20, 120}, watch, [watch] { watch->ToggleHealthBars(); });
  watch->_barsText = toggle->transform().Find("Text")->gameObject().GetComponent<engine::Text>();
}

// A banner under the scores, so that the frozen battle stays in view.
void BuildPausedPanel(GameObject& overlay, GameUI& ui) {
  GameObject& panel = MakePanel(overlay, "Paused", kTop, {560, 70}, {0, -92}, kPanelStrong)->gameObject();
  Label(panel, "Title", "Paused", {0, 0.5f}, {150, 60}, {16, 0}, style::kLarge, engine::TextAnchor::MiddleLeft)->bold = true;
  Label(panel, "Hint", "Space or Esc", {0, 0.5f}, {170, 40}, {170, 0}, style::kBody, engine::TextAnchor::MiddleLeft);
  Button(panel, "Continue", "Continue", {1, 0.5f}, {180, 52}, {-10, 0}, &GameUI::GameContinue);
  panel.SetActive(false);
  ui._pausedPanel = &panel;
}

// On the canvas itself, so that it can be raised above the result popup.
void BuildNoAdPopup(GameObject& canvas, GameUI& ui) {
  GameObject& popup = MakePanel(canvas, "NoAdPopup", kCenter, {460, 180}, {0, 0}, kPanelStrong)->gameObject();
  auto* noAd = popup.AddComponent<NoAdPopup>();
  Label(popup, "Text", "No video is available right now.", kTop, {440, 60}, {0, -20}, style::kButtonText);
  KeyButton(popup, "Close", "Close", kBottom, {180, 52}, {0, 22}, noAd, [noAd] { noAd->Close(); });
  popup.SetActive(false);
  ui._noAdPopup = &popup;
}

void BuildOverlay(GameObject& canvas) {
  GameObject* overlay = GameObject::Create("Overlay", &canvas.transform());
  overlay->AddComponent<engine::RectTransform>()->Stretch();
  GameObject* bars = GameObject::Create("UnitBars", &overlay->transform());
  BuildScores(*overlay);
  engine::Text* message = MakeShadedText(*overlay, "Message", "", kCenter, {700, 170}, {0, 60}, style::kDisplay);
  message->bold = true;
  message->color = style::kGold;
  auto* ui = overlay->AddComponent<GameUI>();
  ui->_noticeFontSize = style::kTitle;

  engine::Text* end = MakeShadedText(*overlay, "EndMessage", "", kTop, {800, 90}, {0, -120}, style::kTitle);
  end->bold = true;
  end->color = style::kGold;
  ui->_endMessage = end;
  ui->_replayText = MakeShadedText(*overlay, "Replay", "", kTop, {1000, 56}, {0, -84}, style::kBody);

  Button(*overlay, "PauseButton", "Pause", kTopLeft, {130, 52}, {14, -14}, &GameUI::GameStop);
  Button(*overlay, "LobbyButton", "Leave", kTopLeft, {130, 52}, {154, -14}, &GameUI::Leave);
  BuildSpeedControl(*overlay, *ui);
  BuildViewButton(*overlay);
  BuildUnitPanel(*overlay, *bars);

  // The controls on a band of their own (small print over the field would
  // be lost on snow and sand): the keys and the mouse's, or the fingers'
  // once the player uses a touch screen.
  GameObject& keys = MakePanel(*overlay, "KeyHints", kBottomLeft, {1000, 30}, {10, 8})->gameObject();
  keys.GetComponent<engine::Image>()->raycastTarget = false;
  auto* hints = keys.AddComponent<HintsForInput>();
  hints->desktop = &Label(keys, "Hint",
                          "Click a unit: details   F: follow   H: health bars   Drag: pan   Wheel: zoom   "
                          "Right-drag: turn   PgUp/PgDn: tilt   WASD: move",
                          kCenter, {984, 28}, {0, 0}, style::kSmall)
                        ->gameObject();
  hints->touch = &Label(keys, "TouchHint",
                        "Tap a unit: details   Drag: pan   Pinch: zoom   Twist two fingers: turn   "
                        "Three fingers up or down: tilt",
                        kCenter, {984, 28}, {0, 0}, style::kSmall)
                      ->gameObject();
  hints->Show();
  engine::Text* debug = MakeText(*overlay, "Diagnostics", "", kBottomLeft, {900, 28}, {16, 40}, style::kSmall,
                                 engine::TextAnchor::MiddleLeft);
  debug->gameObject().SetActive(false);
  ui->_debugText = debug;

  BuildPausedPanel(*overlay, *ui);
  BuildNoAdPopup(canvas, *ui);
  overlay->AddComponent<BattleLayout>();
}

void BuildWinPopup(GameObject& root) {
  root.AddComponent<engine::RectTransform>()->Place(kCenter, {840, 650});
  root.AddComponent<engine::Image>()->color = kPanelStrong;
  AddFrame(root, {840, 650}, style::kPanelEdge, style::kPanelLight, style::kPanelShade);
  auto* popup = root.AddComponent<WinPopup>();
  popup->tableFontSize = style::kSmall;
  popup->tableHeadColor = style::kMuted;
  popup->tableDownColor = style::kDownSide;
  popup->tableUpColor = style::kUpSide;
  popup->tableCellColor = style::kLabel;
  engine::Text* title = Label(root, "Title", "Battle over", kTop, {400, 64}, {-190, -14}, style::kLarge,
                                 engine::TextAnchor::MiddleRight);
  title->bold = true;
  title->color = style::kGold;
  // One line: the result and its time never part.
  MakeText(root, "Subtitle", "", kTop, {380, 64}, {215, -14}, style::kHeading, engine::TextAnchor::MiddleLeft)->maxLines = 1;
  engine::Text* stars = MakeText(root, "Stars", "", kTop, {200, 40}, {0, -62}, style::kHeading);
  stars->color = style::kGold;

  GameObject* reward = MakeRect(root, "RewardInfo", kTopLeft, {400, 46}, {40, -90});
  Label(*reward, "Label", "Gems earned", {0, 0.5f}, {160, 46}, {0, 0}, style::kBody, engine::TextAnchor::MiddleLeft);
  engine::Text* gem = MakeText(*reward, "Gem", "0", {0, 0.5f}, {230, 46}, {165, 0}, style::kHeading, engine::TextAnchor::MiddleLeft);
  gem->bold = true;
  gem->color = style::kGem;

  GameObject* ad = MakeRect(root, "AdInfo", kTopRight, {340, 50}, {-40, -88});
  engine::Button* video = Button(*ad, "AdMovieButton", "Watch a video for more gems", kCenter, {330, 48}, {0, 0},
                                 &GameUI::ViewAdMovie);
  video->transform().Find("Text")->gameObject().SetName("Gem");
  // Where there are no videos: the gems the match's new stars paid.
  engine::Text* starGems =
      MakeText(root, "StarGems", "", kTopRight, {340, 50}, {-40, -88}, style::kBody, engine::TextAnchor::MiddleCenter);
  starGems->color = style::kGem;

  MakeRect(root, "Stats", kTop, {800, 218}, {0, -150});
  auto* chart = MakeRect(root, "Chart", kBottom, {760, 150}, {0, 128})->AddComponent<ValueChart>();
  chart->captionFont = style::kSmall;
  chart->captionColor = style::kLabel;
  MakeText(root, "SaveStatus", "", kBottom, {800, 28}, {0, 96}, style::kSmall);

  GameObject* buttons = MakeRect(root, "Buttons", kBottom, {800, 60}, {0, 44});
  const struct {
    const char* name;
    const char* label;
    void (GameUI::*press)();
  } rows[] = {{"Again", "Again", &GameUI::PlayAgain},     {"Edit", "Edit armies", &GameUI::BackToLobby},
              {"Lobby", "Lobby", &GameUI::BackToLobby},    {"Home", "Home", &GameUI::BackToHome},
              {"Retry", "Retry", &GameUI::RetryLevel},     {"Next", "Next level", &GameUI::NextLevel},
              {"Save", "Save battle", &GameUI::SaveBattle}};
  // The popup shows those that fit the match and centres them.
  float x = -320;
  for (const auto& r : rows) {
    Button(*buttons, r.name, r.label, kCenter, {150, 54}, {x, 0}, r.press);
    x += 160;
  }
}

}  // namespace

// One object for the whole program, made on the first call, so what a launcher writes through the
// reference survives the change of scene.
GameSceneLaunch& NextGameLaunch() {
  static GameSceneLaunch launch;
  return launch;
}

void BuildGameScene(engine::Scene&) {
  if (!engine::Templates::Has(kWinPopupTemplate)) engine::Templates::AddBuilder(kWinPopupTemplate, BuildWinPopup);
  GameObject::Create("MyPool")->AddComponent<MyPool>();
  GameObject::Create("NotificationCenter")->AddComponent<NotificationCenter>();
  BuildWorld();
  BuildCameraRig();

  GameObject* canvas = MakeCanvas("Canvas", Color(0, 0, 0, 0));
  canvas->GetComponent<CanvasFit>()->portraitReference = {720, 1280};
  BuildOverlay(*canvas);
  // Over everything, the result popup included: a canvas of its own.
  GameObject* settingsCanvas = MakeCanvas("SettingsCanvas", Color(0, 0, 0, 0));
  settingsCanvas->GetComponent<engine::Canvas>()->sortingOrder = 10;
  SettingsPanel* settings = BuildSettingsPanel(*settingsCanvas, "Close");
  settings->pauseWhileShown = true;
  GameObject* settingsObject = &settings->gameObject();
  settings->onClose = [settingsObject] { settingsObject->SetActive(false); };
  settingsObject->SetActive(false);
  if (GameUI* ui = canvas->GetComponentInChildren<GameUI>()) ui->_settingsPanel = settingsObject;

  GameObject* managerObject = GameObject::Create("GameManager");
  auto* opener = managerObject->AddComponent<ResultPopupOpener>();
  opener->popupTemplate = kWinPopupTemplate;
  opener->delay = 1.5f;
  auto* manager = managerObject->AddComponent<GameManager>();
  static SoundService sound;
  manager->soundManager = &sound;
  const GameSceneLaunch& launch = NextGameLaunch();
  manager->replay = launch.replay;
  manager->onMatchEnd = launch.onMatchEnd;
  manager->battleFolder = launch.battleFolder;
  manager->backScene = launch.backScene;
  manager->refusal = launch.refusal;
}

}  // namespace content
