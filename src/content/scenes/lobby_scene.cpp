// The level lobby: the battlefield with the opponent's army in the top half
// and the player's deployment grid in the bottom half, and the screen over
// it. Top: home, the level switcher with the level map, the money left with
// its video bonus, the gem balance and help. Bottom: the nation selector,
// the tier tabs and the seven card slots, the army tools (undo, save, load,
// clear) and the battle button. Panels: the lock of a level not yet
// unlocked, a stage that cannot be loaded, help, the level map, no video.
#include <algorithm>
#include <string>
#include <tuple>

#include "content/scenes/battlefield.h"
#include "content/scenes/game_scene.h"
#include "content/scenes/scenes.h"
#include "content/scenes/setup_widgets.h"
#include "content/scenes/widgets.h"
#include "engine/application.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "game/enums.h"
#include "messaging/native_host.h"
#include "match/side_names.h"
#include "messaging/no_ad_popup.h"
#include "messaging/notification_center.h"
#include "progress/game_data.h"
#include "progress/level_control.h"
#include "progress/level_text.h"
#include "setup/deployment_view.h"
#include "setup/flag_control.h"
#include "setup/lobby_manager.h"
#include "setup/challenge_actions.h"
#include "setup/lobby_ui.h"
#include "setup/popup_message.h"
#include "setup/ui_text.h"
#include "setup/unit_adder.h"
#include "setup/unit_button.h"
#include "sound/sound_manager.h"
#include "view/my_pool.h"
#include "view/res.h"
#include "view/view_constant.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;

// The battle button's own colour; BuildBottom sets it on the button's image after KeyButton has
// built it.
const Color kBattle{0.70f, 0.22f, 0.12f, 1};
const Color kGold{1, 237.0f / 255, 0, 1};

// Canvas units the top bar with the row under it (the level's story, the
// whole-field toggle) and the bottom strip take; the camera frames the half
// between them, and no widget reaches into that band.
constexpr float kTopBar = 160;
constexpr float kBottomStrip = 222;
constexpr int kLevelsPerRow = 10;

// Places the screen's groups for the window's shape. Wide windows keep the
// 1280 by 720 layout; upright ones (a phone held upright) get a 900 units
// wide canvas, the money on a second top row, the nation, tabs and tools on
// a row above the cards, and a level map of five columns, so that the text
// stays large and the field gets the tall middle of the screen.
class LobbyLayout : public engine::ComponentOf<LobbyLayout> {
 public:
  engine::WeakRef<DeploymentView> framing;
  bool portrait() const { return portrait_; }

 protected:
  // Awake and Update share Apply, which returns early while the window keeps its shape, so the
  // call per frame costs little more than a comparison.
  void Awake() override { Apply(); }
  void Update() override { Apply(); }

 private:
  void Apply();
  void PlaceLevelMap(bool portrait);
  void Place(const std::string& path, const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset);
  bool applied_ = false;
  bool portrait_ = false;
};

// Moves the widget at path, counted from this object, through its RectTransform. A path that is
// not found is skipped without a message, so a widget renamed in the Build functions simply stays
// where it was built.
void LobbyLayout::Place(const std::string& path, const glm::vec2& anchor, const glm::vec2& size,
                        const glm::vec2& offset) {
  if (engine::Transform* part = transform().Find(path)) {
    if (auto* rect = part->gameObject().GetComponent<engine::RectTransform>()) rect->Place(anchor, size, offset);
  }
}

void LobbyLayout::PlaceLevelMap(bool portrait) {
  // Wide: a row of ten per line. Upright: each ten as two lines of five.
  const int perLine = portrait ? kLevelsPerRow / 2 : kLevelsPerRow;
  const glm::vec2 panel = portrait ? glm::vec2(860, 1300) : glm::vec2(1160, 640);
  const glm::vec2 button(98, 86);
  const float pitch = portrait ? 150 : 110;
  const float lineHeight = button.y + 12;
  const float rowHeight = 28 + lineHeight * static_cast<float>(kLevelsPerRow / perLine);
  const float top = portrait ? 96 : 76;
  const int lastUnlocked = GameData::GetLastLevel();
  for (int row = 0; row < VIEW_CONSTANT::LAST_LEVEL / kLevelsPerRow; ++row) {
    const float rowTop = top + rowHeight * static_cast<float>(row);
    const std::string n = std::to_string(row + 1);
    const float left = -pitch * static_cast<float>(perLine - 1) / 2;
    Place("LevelMap/Row" + n, kCenter, {200, 24}, {left - button.x / 2 + 100, panel.y / 2 - rowTop - 12});
    for (int i = 0; i < kLevelsPerRow; ++i) {
      const int level = row * kLevelsPerRow + i + 1;
      const int line = i / perLine;
      const int column = i % perLine;
      const float y = panel.y / 2 - rowTop - 28 - lineHeight * static_cast<float>(line) - button.y / 2;
      Place("LevelMap/Level" + std::to_string(level), kCenter, button, {left + pitch * static_cast<float>(column), y});
    }
    const float pathY = panel.y / 2 - rowTop - 28 - button.y / 2;
    const float width = pitch * static_cast<float>(perLine - 1);
    Place("LevelMap/Path" + n, kCenter, {width, 6}, {0, pathY});
    const int lit = std::clamp(lastUnlocked - row * kLevelsPerRow - 1, 0, perLine - 1);
    Place("LevelMap/Lit" + n, kCenter, {pitch * static_cast<float>(lit), 6},
          {left + pitch * static_cast<float>(lit) / 2, pathY});
  }
}

void LobbyLayout::Apply() {
  const bool portrait = engine::Screen::height() > engine::Screen::width();
  if (applied_ && portrait == portrait_) return;
  applied_ = true;
  portrait_ = portrait;
  if (auto* canvas = GetComponent<engine::Canvas>()) {
    canvas->referenceResolution = portrait ? glm::vec2(900, 1600) : kReferenceResolution;
  }
  const float strip = 8 + kCardPitch * LobbyUI::COUNT_PER_PAGE;
  if (portrait) {
    Place("TopCenter", kTop, {220, 84}, {-110, -104});
    Place("Bonus", kTop, {200, 84}, {110, -104});
    Place("BottomLeft", kBottomLeft, {strip, 2 * kCardHeight + 68}, {10, 10});
    Place("BottomLeft/Bg", kBottomLeft, {strip, kCardHeight + 16}, {0, 0});
    Place("BottomLeft/Nation", kTopLeft, {130, 172}, {0, 0});
    Place("BottomLeft/FlagControl", kTopLeft, {124, 96}, {3, -26});
    Place("BottomLeft/Tabs", kTopLeft, {100, 172}, {136, 0});
    Place("BottomLeft/Hint", kBottomLeft, {strip, 30}, {0, kCardHeight + 18});
    Place("BottomRight", kBottomRight, {190, 210}, {-10, kCardHeight + 64});
    Place("HelpCanvas", kCenter, {860, 620}, {0, 0});
    Place("LevelMap", kCenter, {860, 1300}, {0, 0});
    Place("LevelStory", kTopLeft, {560, 54}, {14, -198});
    Place("LevelStory/Text", kCenter, {544, 50}, {0, 0});
    Place("ViewToggle", kTopRight, {300, 54}, {-14, -198});
    Place("Enemy", kTopRight, {210, 180}, {-14, -258});
    Place("CopyChallenge", kTopLeft, {220, 54}, {14, -258});
    // The story takes the whole of its line; the theatre goes beside Copy challenge.
    Place("LevelStory/TheatrePlate", {0, 0}, {320, 54}, {230, -60});
    Place("LevelStory/Theatre", {0, 0}, {304, 54}, {238, -60});
  } else {
    Place("TopCenter", kTop, {220, 84}, {30, -10});
    Place("Bonus", kTop, {200, 84}, {250, -10});
    Place("BottomLeft", kBottomLeft, {1062, kCardHeight + 16}, {10, 10});
    Place("BottomLeft/Bg", kBottomLeft, {strip, kCardHeight + 16}, {242, 0});
    Place("BottomLeft/Nation", kBottomLeft, {130, 172}, {0, 0});
    Place("BottomLeft/FlagControl", kBottomLeft, {124, 96}, {3, 50});
    Place("BottomLeft/Tabs", kBottomLeft, {100, 172}, {136, 0});
    Place("BottomLeft/Hint", kTopLeft, {strip, 30}, {242, 32});
    Place("BottomRight", kBottomRight, {190, 210}, {-10, 10});
    Place("HelpCanvas", kCenter, {900, 520}, {0, 0});
    Place("LevelMap", kCenter, {1160, 640}, {0, 0});
    Place("LevelStory", kTopLeft, {826, 54}, {14, -100});
    Place("LevelStory/Text", kCenter, {810, 50}, {0, 0});
    Place("CopyChallenge", kTopLeft, {184, 54}, {850, -100});
    Place("LevelStory/Theatre", {1, 0.5f}, {300, 50}, {-10, 0});
    Place("ViewToggle", kTopRight, {220, 54}, {-14, -100});
    Place("Enemy", kTopRight, {210, 180}, {-14, -160});
  }
  if (engine::Transform* plate = transform().Find("LevelStory/TheatrePlate")) plate->gameObject().SetActive(portrait);
  PlaceLevelMap(portrait);
  if (DeploymentView* camera = framing.Get()) {
    // Upright: the story and the toggle on a third row, Copy challenge on a fourth.
    camera->topUnits = portrait ? kTopBar + 158 : kTopBar;
    camera->bottomUnits = portrait ? kBottomStrip + kCardHeight + 70 : kBottomStrip;
    camera->Frame();
  }
}

void BuildTopBar(GameObject& canvas, LobbyUI& ui, LobbyManager& manager) {
  KeyButton(canvas, "Home", "Home", kTopLeft, {120, 84}, {14, -10}, &ui, [&ui] { ui.LoadHome(); });

  GameObject* left = MakeRect(canvas, "TopLeft", kTopLeft, {400, 84}, {144, -10});
  GameObject* switcher = Panel(*left, "LevelControl", kTopLeft, {290, 84}, {0, 0});
  LevelControl* level = switcher->AddComponent<LevelControl>();
  MakeButton(*switcher, "LevelLeft", "<", {0, 0.5f}, {60, 64}, {8, 0}, level, [level] { level->OnClicked(true); });
  MakeButton(*switcher, "LevelRight", ">", {1, 0.5f}, {60, 64}, {-8, 0}, level,
             [level] { level->OnClicked(false); });
  MakeText(*switcher, "Level", "", kCenter, {160, 56}, {0, 4}, style::kHeading)->gameObject().AddComponent<LevelText>();
  engine::Image* lockMark = MakeImage(*switcher, "Lock", {0.5f, 0}, {140, 20}, {0, 4}, Color(0.85f, 0.2f, 0.15f, 1));
  lockMark->raycastTarget = false;
  Label(lockMark->gameObject(), "Text", "LOCKED", kCenter, {140, 20}, {0, 0}, style::kSmall);
  KeyButton(*left, "Map", "Map", kTopLeft, {100, 84}, {300, 0}, nullptr, {})->onClick.RemoveAllListeners();

  // The level's line of the campaign's story, under the level switcher.
  GameObject* story = Panel(canvas, "LevelStory", kTopLeft, {1020, 54}, {14, -100});
  engine::Text* storyText = MakeText(*story, "Text", "", kCenter, {1004, 50}, {0, 0}, style::kSmall, engine::TextAnchor::MiddleLeft);
  storyText->gameObject().AddComponent<LevelStory>();
  // Where the level is fought, at the story's right end; on a plate of its
  // own where an upright window moves it out of the story's panel.
  Panel(*story, "TheatrePlate", {0, 0}, {320, 54}, {230, -60})->SetActive(false);
  MakeText(*story, "Theatre", "", {1, 0.5f}, {300, 50}, {-10, 0}, style::kSmall, engine::TextAnchor::MiddleRight)
      ->gameObject()
      .AddComponent<TheatreLabel>();

  GameObject* top = MakeRect(canvas, "TopCenter", kTop, {220, 84}, {30, -10});
  GameObject* money = Panel(*top, "BgCenter", kTop, {220, 84}, {0, 0});
  Label(*money, "Caption", "Money left", kTop, {210, 24}, {0, -4}, style::kSmall);
  engine::Text* cap = MakeText(*money, "SalaryCap", "0", kBottom, {210, 52}, {0, 4}, style::kLarge);
  cap->bold = true;
  cap->color = kGold;
  // The coin reward: a video for 20 more money, and the bonus won so far.
  GameObject* bonus = Panel(canvas, "Bonus", kTop, {200, 84}, {250, -10});
  KeyButton(*bonus, "AddCoin", "+20 (video)", kTop, {188, 46}, {0, -5}, &manager, [&manager] { manager.AddCoin(); });
  Label(*bonus, "Caption", "Bonus", kBottomLeft, {110, 30}, {10, 2}, style::kSmall, engine::TextAnchor::MiddleLeft);
  engine::Text* coin = MakeText(*bonus, "Coin", "0", kBottomRight, {80, 30}, {-10, 2}, style::kBody, engine::TextAnchor::MiddleRight);
  coin->color = kGold;
  manager.coin = coin;
  // Without an ad provider there is no video, so no bonus to win.
  bonus->SetActive(NativePlayer::HasAdProvider());
  // The notification path's bonus text; no ads manager posts to it on this
  // platform, so it stays out of sight.
  GameObject* adBonus = MakeRect(canvas, "AdBonus", kTop, {120, 30}, {0, 0});
  ui.AdMoney = MakeText(*adBonus, "AdMoney", "", kCenter, {120, 30}, {0, 0}, style::kBody);
  adBonus->SetActive(false);

  GameObject* right = MakeRect(canvas, "TopRight", kTopRight, {276, 84}, {-14, -10});
  GameObject* gem = Panel(*right, "Gem", kTopLeft, {176, 84}, {0, 0});
  Label(*gem, "Caption", "Gems", kTop, {170, 24}, {0, -4}, style::kSmall);
  engine::Text* amount = MakeText(*gem, "Text", "0", kBottom, {170, 52}, {0, 4}, style::kLarge);
  amount->color = style::kGem;
  ui.AmountGem = amount;
  // The opponent, beside the top half of the field.
  GameObject* enemy = Panel(canvas, "Enemy", kTopRight, {210, 180}, {-14, -160});
  enemy->GetComponent<engine::Image>()->raycastTarget = false;
  engine::Image* enemyFlag = MakeImage(*enemy, "Flag", kTopLeft, {64, 42}, {8, -8}, Color(0, 0, 0, 0));
  enemyFlag->raycastTarget = false;
  ui._enemyFlag = enemyFlag;
  Label(*enemy, "Caption", sides::Name(GAME_MODE::LEVEL, game::SIDE::UP), kTopRight, {126, 42}, {-8, -8}, style::kBody,
        engine::TextAnchor::MiddleLeft)
      ->bold = true;
  ui._enemyText = MakeText(*enemy, "Units", "", kTopLeft, {196, 124}, {10, -54}, style::kSmall, engine::TextAnchor::UpperLeft);

  engine::Button* help = MakeButton(*right, "Help", "?", kTopRight, {88, 84}, {0, 0}, nullptr, {});
  help->onClick.RemoveAllListeners();
  HelpButton* helpButton = help->gameObject().AddComponent<HelpButton>();
  help->onClick.AddListener(helpButton, [helpButton] { helpButton->OnClick(); });
}

void BuildBottom(GameObject& canvas, LobbyUI& ui) {
  GameObject* bottomLeft = MakeRect(canvas, "BottomLeft", kBottomLeft, {1062, kCardHeight + 16}, {10, 10});

  // The nation panel: a backdrop, the selector's flag, the nation's name
  // between the arrows.
  GameObject* nationBg = Panel(*bottomLeft, "Nation", kBottomLeft, {130, 172}, {0, 0});
  Label(*nationBg, "Caption", "Nation", kTop, {124, 26}, {0, -2}, style::kSmall);
  GameObject* flags = Panel(*bottomLeft, "FlagControl", kBottomLeft, {124, 96}, {3, 50}, style::kWell);
  flags->GetComponent<engine::Image>()->raycastTarget = false;
  FlagControl* flag = flags->AddComponent<FlagControl>();
  flag->_flagNames = {"USA_DOWN", "GER_DOWN"};
  flag->_names = {"USA", "GER"};
  engine::Text* nation = Label(*nationBg, "Name", "USA", kBottom, {56, 44}, {0, 4}, style::kBody);
  nation->bold = true;
  flag->_label = nation;
  MakeButton(*nationBg, "Left", "<", kBottomLeft, {34, 40}, {4, 6}, flag, [flag] { flag->OnClicked(true); });
  MakeButton(*nationBg, "Right", ">", kBottomRight, {34, 40}, {-4, 6}, flag, [flag] { flag->OnClicked(false); });
  flag->_onValueChanged.AddListener(&ui, [&ui](int index) { ui.Dropdown_IndexChanged(index); });
  ui._flagControl = flag;

  GameObject* tabs = MakeRect(*bottomLeft, "Tabs", kBottomLeft, {100, 172}, {136, 0});
  const struct {
    const char* name;
    const char* key;
    game::TIER tier;
  } tabRows[] = {
      {"Soldier", "Soldiers", game::TIER::S},
      {"Armored", "Armour", game::TIER::V},
      {"Epic", "Epic", game::TIER::E},
  };
  float y = 0;
  for (const auto& row : tabRows) {
    const game::TIER tier = row.tier;
    engine::Button* tab = KeyButton(*tabs, row.name, row.key, kTopLeft, {100, 54}, {0, y}, &ui,
                                    [&ui, tier] { ui.ShowUnits(tier); });
    if (engine::Transform* text = tab->transform().Find("Text")) text->gameObject().GetComponent<engine::Text>()->fontSize = style::kBody;
    ui._tabs.push_back(tab->GetComponent<engine::Image>());
    y -= 59;
  }

  GameObject* strip = Panel(*bottomLeft, "Bg", kBottomLeft, {8 + kCardPitch * LobbyUI::COUNT_PER_PAGE, kCardHeight + 16},
                            {242, 0});
  for (int no = 0; no < LobbyUI::COUNT_PER_PAGE; ++no) {
    engine::Button* button = BuildUnitCard(*strip, "Unit" + std::to_string(no), {8 + kCardPitch * static_cast<float>(no), -8});
    UnitButton* unit = button->gameObject().AddComponent<UnitButton>();
    unit->no = no;
    button->onClick.AddListener(unit, [unit] { unit->OnClick(); });
  }
  engine::Image* hint = MakePanel(*bottomLeft, "Hint", kTopLeft, {8 + kCardPitch * LobbyUI::COUNT_PER_PAGE, 30},
                                  {242, 32}, style::kPanel);
  hint->raycastTarget = false;
  Label(hint->gameObject(), "Text", "Pick a card, then tap the blue grid", kCenter, {800, 30}, {0, 0}, style::kBody);

  GameObject* bottomRight = MakeRect(canvas, "BottomRight", kBottomRight, {190, 210}, {-10, 10});
  engine::Button* battle = KeyButton(*bottomRight, "Battle", "BATTLE", kBottomRight, {190, 94}, {0, 0}, &ui,
                                     [&ui] { ui.StartPvE(); });
  battle->GetComponent<engine::Image>()->color = kBattle;
  if (engine::Transform* text = battle->transform().Find("Text")) text->gameObject().GetComponent<engine::Text>()->bold = true;
  GameObject* mask = Panel(battle->gameObject(), "Mask", kCenter, {190, 94}, {0, 0}, Color(0.1f, 0.1f, 0.1f, 0.65f));
  mask->GetComponent<engine::Image>()->raycastTarget = false;
  engine::GameObject* tools = MakeRect(*bottomRight, "Tools", kTopRight, {190, 110}, {0, 0});
  const glm::vec2 tool{92, 52};
  ui._undoBtn = KeyButton(*tools, "Undo", "Undo", kTopLeft, tool, {0, 0}, &ui, [&ui] { ui.Undo(); });
  KeyButton(*tools, "Clear", "Clear", kTopRight, tool, {0, 0}, &ui, [&ui] { ui.ClearAll(); });
  KeyButton(*tools, "Save", "Save army", kBottomLeft, tool, {0, 0}, &ui, [&ui] { ui.SavePreset(); });
  ui._loadPresetBtn = KeyButton(*tools, "Load", "Load army", kBottomRight, tool, {0, 0}, &ui, [&ui] { ui.LoadPreset(); });
  for (const char* name : {"Undo", "Clear", "Save", "Load"}) {
    tools->transform().Find(std::string(name) + "/Text")->gameObject().GetComponent<engine::Text>()->fontSize = style::kBody;
  }
  // The army and the level as a code to send to a friend.
  KeyButton(canvas, "CopyChallenge", "Copy challenge", kTopLeft, {184, 54}, {850, -100}, &ui,
            [&ui] { ui.ShowPopupMessage(setup::CopyLobbyChallenge()); })
      ->transform()
      .Find("Text")
      ->gameObject()
      .GetComponent<engine::Text>()
      ->fontSize = style::kBody;
}

void BuildPanels(GameObject& canvas, LobbyUI& ui) {
  GameObject* center = MakeRect(canvas, "Center", kCenter, {700, 400}, {0, 40});
  GameObject* line = Panel(*center, "PopupMessage", kCenter, {560, 70}, {0, -40}, kDark);
  line->GetComponent<engine::Image>()->raycastTarget = false;
  MakeText(*line, "Text", "", kCenter, {540, 60}, {0, 0}, style::kHeading)->color = style::kGold;
  line->AddComponent<PopupMessage>();
  line->SetActive(false);

  // A level not yet unlocked: how to unlock it, and the video that does.
  GameObject* lock = Panel(*center, "Lock", kCenter, {600, 230}, {0, 90}, kDark);
  Label(*lock, "Title", "This level is locked", kTop, {580, 50}, {0, -14}, style::kLarge)->bold = true;
  const bool videos = NativePlayer::HasAdProvider();
  Label(*lock, "Body",
        videos ? "Win the level before it, or watch a video to unlock it now." : "Win the level before it to unlock it.",
        kCenter, {560, 60}, {0, 4}, style::kBody);
  LevelControl* level = GameObject::Find("Canvas/TopLeft/LevelControl")->GetComponent<LevelControl>();
  KeyButton(*lock, "Unlock", "Unlock (video)", kBottom, {300, 62}, {0, 16}, level, [level] { level->UnLockLevel(); })
      ->gameObject()
      .SetActive(videos);
  ui._lock = lock;
  lock->SetActive(false);

  GameObject* error = Panel(canvas, "StageError", kCenter, {760, 300}, {0, 20}, kDark);
  engine::Text* reason = MakeText(*error, "Text", "", kTop, {720, 170}, {0, -20}, style::kButtonText);
  ui._stageError = error;
  ui._stageErrorText = reason;
  KeyButton(*error, "Home", "Home", kBottom, {240, 70}, {0, 22}, &ui, [&ui] { ui.LoadHome(); });
  error->SetActive(false);

  GameObject* noAd = Panel(canvas, "NoAdPopup", kCenter, {520, 200}, {0, 20}, kDark);
  NoAdPopup* noAdPopup = noAd->AddComponent<NoAdPopup>();
  Label(*noAd, "Text", "No video is available right now.", kTop, {500, 90}, {0, -16}, style::kButtonText);
  KeyButton(*noAd, "Close", "Close", kBottom, {200, 60}, {0, 18}, noAdPopup, [noAdPopup] { noAdPopup->Close(); });
  ui._noAdPopup = noAd;
  noAd->SetActive(false);

  GameObject* help = Panel(canvas, "HelpCanvas", kCenter, {900, 520}, {0, 0}, kDark);
  HelpCanvas* helpCanvas = help->AddComponent<HelpCanvas>();
  Label(*help, "Title", "How to play", kTop, {860, 60}, {0, -16}, style::kLarge)->bold = true;
  for (int line = 1; line <= 5; ++line) {
    // Lines 2 and 4 tell of the view and of the opponent as the screens now have them.
    const std::string key = "LOBBY_HELP_" + std::to_string(line) + (line == 2 || line == 4 ? "_VIEW" : "");
    Label(*help, "Line" + std::to_string(line), key, kTop, {840, 64},
          {0, -90.0f - 66.0f * static_cast<float>(line - 1)}, style::kBody, engine::TextAnchor::MiddleLeft);
  }
  KeyButton(*help, "Close", "Close", kBottom, {200, 60}, {0, 18}, helpCanvas, [helpCanvas] { helpCanvas->Exit(); });
  help->SetActive(false);
  GameObject::Find("Canvas/TopRight/Help")->GetComponent<HelpButton>()->_helpCanvas = help;

  // The campaign as four rows of ten along a path: each level's number, its
  // stars and its lock, the current one marked; LobbyLayout places them.
  GameObject* map = Panel(canvas, "LevelMap", kCenter, {1160, 640}, {0, 0}, kDark);
  map->AddComponent<LevelsControl>();
  Label(*map, "Title", "Choose a level", kTopLeft, {600, 56}, {24, -10}, style::kLarge, engine::TextAnchor::MiddleLeft)->bold = true;
  for (int row = 1; row <= VIEW_CONSTANT::LAST_LEVEL / kLevelsPerRow; ++row) {
    const int first = (row - 1) * kLevelsPerRow + 1;
    engine::Text* caption = MakeText(*map, "Row" + std::to_string(row),
                                     std::to_string(first) + " - " + std::to_string(first + kLevelsPerRow - 1), kCenter,
                                     {200, 24}, {0, 0}, style::kSmall, engine::TextAnchor::MiddleLeft);
    caption->color = style::kMuted;
    // The path the row's levels stand on, lit up to the last level unlocked.
    MakeImage(*map, "Path" + std::to_string(row), kCenter, {10, 6}, {0, 0}, Color(0.35f, 0.35f, 0.32f, 1))
        ->raycastTarget = false;
    engine::Image* lit = MakeImage(*map, "Lit" + std::to_string(row), kCenter, {10, 6}, {0, 0}, kGold);
    lit->raycastTarget = false;
  }
  for (int n = 1; n <= VIEW_CONSTANT::LAST_LEVEL; ++n) {
    engine::Button* button = MakeButton(*map, "Level" + std::to_string(n), "", kCenter, {98, 86}, {0, 0}, nullptr, {});
    GameObject& object = button->gameObject();
    LevelElement* element = object.AddComponent<LevelElement>();
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(element, [element] { element->OnClick(); });
    GameObject::DestroyImmediate(&object.transform().Find("Text")->gameObject());
    element->Level = MakeText(object, "Level", std::to_string(n), kTop, {98, 50}, {0, -4}, style::kLarge);
    element->Level->bold = true;
    engine::Image* rating = MakeImage(object, "Rating", kBottom, {98, 26}, {0, 4}, Color(1, 1, 1, 0));
    rating->raycastTarget = false;
    MakeText(rating->gameObject(), "Stars", "", kCenter, {98, 26}, {0, 0}, style::kBody)->color = kGold;
    element->Rating = rating;
    engine::Image* lockMark = MakeImage(object, "Lock", kCenter, {98, 86}, {0, 0}, style::kVeil);
    lockMark->raycastTarget = false;
    Label(lockMark->gameObject(), "Text", "LOCKED", kBottom, {98, 26}, {0, 4}, style::kSmall)->color = style::kWarning;
    element->Lock = lockMark;
    // The current level: a gold frame round the button.
    engine::Image* pin = MakeImage(object, "Pin", kCenter, {98, 86}, {0, 0}, Color(0, 0, 0, 0));
    pin->raycastTarget = false;
    for (const auto& [name, anchor, size] : {std::tuple{"Top", kTop, glm::vec2(106, 5)}, std::tuple{"Bottom", kBottom, glm::vec2(106, 5)},
                                              std::tuple{"Left", glm::vec2(0, 0.5f), glm::vec2(5, 94)},
                                              std::tuple{"Right", glm::vec2(1, 0.5f), glm::vec2(5, 94)}}) {
      const glm::vec2 out(anchor.x == 0 ? -4.0f : anchor.x == 1 ? 4.0f : 0.0f,
                          anchor.y == 0 ? -4.0f : anchor.y == 1 ? 4.0f : 0.0f);
      MakeImage(pin->gameObject(), name, anchor, size, out, kGold)->raycastTarget = false;
    }
    element->Pin = pin;
  }
  KeyButton(*map, "Close", "Close", kTopRight, {160, 54}, {-14, -12}, map, [map] { map->SetActive(false); });
  GameObject::Find("Canvas/TopLeft/Map")->GetComponent<engine::Button>()->onClick.AddListener(map, [map] {
    map->SetActive(true);
  });
  map->SetActive(false);
  ui._panels = {help, map, noAd};
}

}  // namespace

void BuildLobbyScene(engine::Scene&) {
  // A battle chosen here is a new one: no replay, result callback or way
  // back left over from a battle launched elsewhere (a replay from the
  // Replays screen would otherwise label the result's Home button
  // "Replays" and lead Leave there).
  NextGameLaunch() = {};
  GameObject* cameraObject = MakeCamera(Color(0.50f, 0.62f, 0.74f, 1));
  auto* camera = cameraObject->GetComponent<engine::Camera>();
  camera->fieldOfView = 45;
  camera->farClipPlane = 500;
  BuildBattlefield();
  BGM::Create();

  GameObject* scripts = GameObject::Create("LobbyScripts");
  scripts->AddComponent<MyPool>();
  GameObject::Create("NotificationCenter")->AddComponent<NotificationCenter>();

  GameObject* canvas = MakeCanvas("Canvas", Color(0, 0, 0, 0));
  LobbyUI* ui = canvas->AddComponent<LobbyUI>();
  LobbyManager* manager = scripts->AddComponent<LobbyManager>();
  UnitAdder* adder = scripts->AddComponent<UnitAdder>();
  adder->_mainCamera = cameraObject;
  adder->_manager = scripts;

  BuildTopBar(*canvas, *ui, *manager);
  BuildBottom(*canvas, *ui);
  DeploymentView* framing = cameraObject->AddComponent<DeploymentView>();
  framing->canvas = canvas->GetComponent<engine::Canvas>();
  framing->fieldMaxZ = LobbyManager::MAX_Z_UP;
  engine::Button* view = KeyButton(*canvas, "ViewToggle", DeploymentView::kWholeFieldKey, kTopRight, {220, 54},
                                   {-14, -100}, framing, [framing] { framing->ToggleOverview(); });
  framing->toggleLabel = view->transform().Find("Text")->gameObject().GetComponent<engine::Text>();
  framing->toggleLabel->fontSize = style::kBody;
  // The panels come last, so that they stand over every other widget.
  BuildPanels(*canvas, *ui);

  framing->topUnits = kTopBar;
  framing->bottomUnits = kBottomStrip;
  canvas->AddComponent<LobbyLayout>()->framing = framing;
}

}  // namespace content
