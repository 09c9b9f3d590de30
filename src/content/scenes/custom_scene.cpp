// The custom battle: the whole battlefield with a grid on both halves, and
// the screen over it. Top: home, the price of each army, the gem balance.
// Bottom: the nation selector, the tier tabs and the seven card slots, the
// army tools (undo, clear either side or both) and the battle button.
#include <string>

#include "content/scenes/battlefield.h"
#include "content/scenes/game_scene.h"
#include "content/scenes/scenes.h"
#include "content/scenes/setup_widgets.h"
#include "content/scenes/widgets.h"
#include "engine/application.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "match/side_names.h"
#include "setup/custom_manager.h"
#include "setup/challenge_actions.h"
#include "setup/custom_ui.h"
#include "setup/deployment_view.h"
#include "setup/flag_control.h"
#include "setup/popup_message.h"
#include "setup/unit_adder.h"
#include "sound/sound_manager.h"
#include "view/my_pool.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;

const Color kBattle{0.70f, 0.22f, 0.12f, 1};
const Color kDownColor = style::kDownSide;
const Color kUpColor = style::kUpSide;

constexpr float kTopBar = 96;
constexpr float kBottomStrip = 222;
// A margin of 8, then one pitch for each card, in step with the card positions in BuildBottom.
constexpr float kStrip = 8 + kCardPitch * CustomUI::COUNT_PER_PAGE;

// Wide windows keep the 1280 by 720 layout; upright ones get a 900 units
// wide canvas, the army prices on a second top row and the nation, tabs and
// tools on a row above the cards.
// Sets the font size of a button's label.
engine::Button* SmallKey(engine::Button* button, float fontSize) {
  // A button without a "Text" child is returned as it came.
  if (engine::Transform* text = button->transform().Find("Text")) {
    text->gameObject().GetComponent<engine::Text>()->fontSize = fontSize;
  }
  return button;
}

class CustomLayout : public engine::ComponentOf<CustomLayout> {
 public:
  engine::WeakRef<DeploymentView> framing;

 protected:
  void Awake() override { Apply(); }
  void Update() override { Apply(); }

 private:
  void Apply();
  bool applied_ = false;
  bool portrait_ = false;
};

void CustomLayout::Apply() {
  const bool portrait = engine::Screen::height() > engine::Screen::width();
  if (applied_ && portrait == portrait_) return;
  applied_ = true;
  portrait_ = portrait;
  if (auto* canvas = GetComponent<engine::Canvas>()) {
    canvas->referenceResolution = portrait ? glm::vec2(900, 1600) : kReferenceResolution;
  }
  GameObject& root = gameObject();
  if (portrait) {
    PlaceWidget(root, "Top", kTop, {440, 84}, {0, -104});
    PlaceWidget(root, "BottomLeft", kBottomLeft, {kStrip, 2 * kCardHeight + 68}, {10, 10});
    PlaceWidget(root, "BottomLeft/Bg", kBottomLeft, {kStrip, kCardHeight + 16}, {0, 0});
    PlaceWidget(root, "BottomLeft/Nation", kTopLeft, {130, 172}, {0, 0});
    PlaceWidget(root, "BottomLeft/FlagControl", kTopLeft, {124, 96}, {3, -26});
    PlaceWidget(root, "BottomLeft/Tabs", kTopLeft, {100, 172}, {136, 0});
    PlaceWidget(root, "BottomLeft/Hint", kBottomLeft, {kStrip, 30}, {0, kCardHeight + 18});
    PlaceWidget(root, "BottomRight", kBottomRight, {190, 210}, {-10, kCardHeight + 64});
    PlaceWidget(root, "ViewToggle", kTopRight, {210, 84}, {-14, -104});
  } else {
    PlaceWidget(root, "Top", kTop, {440, 84}, {0, -10});
    PlaceWidget(root, "BottomLeft", kBottomLeft, {1062, kCardHeight + 16}, {10, 10});
    PlaceWidget(root, "BottomLeft/Bg", kBottomLeft, {kStrip, kCardHeight + 16}, {242, 0});
    PlaceWidget(root, "BottomLeft/Nation", kBottomLeft, {130, 172}, {0, 0});
    PlaceWidget(root, "BottomLeft/FlagControl", kBottomLeft, {124, 96}, {3, 50});
    PlaceWidget(root, "BottomLeft/Tabs", kBottomLeft, {100, 172}, {136, 0});
    PlaceWidget(root, "BottomLeft/Hint", kTopLeft, {kStrip, 30}, {242, 32});
    PlaceWidget(root, "BottomRight", kBottomRight, {190, 210}, {-10, 10});
    PlaceWidget(root, "ViewToggle", kTopRight, {210, 84}, {-200, -10});
  }
  if (DeploymentView* camera = framing.Get()) {
    camera->topUnits = portrait ? kTopBar + 94 : kTopBar;
    camera->bottomUnits = portrait ? kBottomStrip + kCardHeight + 70 : kBottomStrip;
    camera->Frame();
  }
}

void BuildTop(GameObject& canvas, CustomUI& ui) {
  KeyButton(canvas, "Home", "Home", kTopLeft, {120, 84}, {14, -10}, &ui, [&ui] { ui.LoadHome(); });
  SmallKey(KeyButton(canvas, "BackToEditor", "Back to editor", kTopLeft, {190, 84}, {144, -10}, &ui,
                     [&ui] { ui.LoadEditor(); }),
           style::kBody);
  GameObject* top = Panel(canvas, "Top", kTop, {440, 84}, {0, -10}, kPanel);
  const struct {
    const char* caption;
    const char* name;
    glm::vec2 anchor;
    Color color;
  } sides[] = {
      {sides::Name(GAME_MODE::CUSTOM, game::SIDE::DOWN), "DownMoney", kBottomLeft, kDownColor},
      {sides::Name(GAME_MODE::CUSTOM, game::SIDE::UP), "UpMoney", kBottomRight, kUpColor},
  };
  for (const auto& side : sides) {
    const float x = side.anchor.x == 0 ? 10.0f : -10.0f;
    Label(*top, std::string(side.name) + "Caption", side.caption, {side.anchor.x, 1}, {200, 26}, {x, -4}, style::kSmall)
        ->color = side.color;
    engine::Text* money = MakeText(*top, side.name, "0", side.anchor, {200, 48}, {x, 4}, style::kLarge);
    money->bold = true;
    money->color = side.color;
  }
  GameObject* gem = Panel(canvas, "Gem", kTopRight, {176, 84}, {-14, -10}, kPanel);
  Label(*gem, "Caption", "Gems", kTop, {170, 24}, {0, -4}, style::kSmall);
  engine::Text* amount = MakeText(*gem, "Text", "0", kBottom, {170, 52}, {0, 4}, style::kLarge);
  amount->color = style::kGem;
  ui.AmountGem = amount;
}

void BuildBottom(GameObject& canvas, CustomUI& ui) {
  GameObject* bottomLeft = MakeRect(canvas, "BottomLeft", kBottomLeft, {1062, kCardHeight + 16}, {10, 10});
  GameObject* nationBg = Panel(*bottomLeft, "Nation", kBottomLeft, {130, 172}, {0, 0}, kPanel);
  Label(*nationBg, "Caption", "Nation", kTop, {124, 26}, {0, -2}, style::kSmall);
  GameObject* flags = Panel(*bottomLeft, "FlagControl", kBottomLeft, {124, 96}, {3, 50}, style::kWell);
  FlagControl* flag = flags->AddComponent<FlagControl>();
  flag->_flagNames = {"USA_DOWN", "GER_DOWN"};
  flag->_names = {"USA", "GER"};
  engine::Text* nation = Label(*nationBg, "Name", "USA", kBottom, {56, 44}, {0, 4}, style::kBody);
  nation->bold = true;
  flag->_label = nation;
  MakeButton(*nationBg, "Left", "<", kBottomLeft, {34, 40}, {4, 6}, flag, [flag] { flag->OnClicked(true); });
  MakeButton(*nationBg, "Right", ">", kBottomRight, {34, 40}, {-4, 6}, flag, [flag] { flag->OnClicked(false); });
  flag->_onValueChanged.AddListener(&ui, [&ui](int index) { ui.Dropdown_IndexChanged(index); });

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
    engine::Button* tab =
        SmallKey(KeyButton(*tabs, row.name, row.key, kTopLeft, {100, 54}, {0, y}, &ui, [&ui, tier] { ui.ShowUnits(tier); }), style::kBody);
    ui._tabs.push_back(tab->GetComponent<engine::Image>());
    y -= 59;
  }

  GameObject* strip = Panel(*bottomLeft, "Bg", kBottomLeft, {kStrip, kCardHeight + 16}, {242, 0}, kPanel);
  for (int no = 0; no < CustomUI::COUNT_PER_PAGE; ++no) {
    GameObject& button =
        BuildUnitCard(*strip, "CustomUnit" + std::to_string(no), {8 + kCardPitch * static_cast<float>(no), -8})
            ->gameObject();
    CustomUnitButton* unit = button.AddComponent<CustomUnitButton>();
    unit->no = no;
    button.GetComponent<engine::Button>()->onClick.AddListener(unit, [unit] { unit->OnClick(); });
  }
  GameObject* hint = Panel(*bottomLeft, "Hint", kTopLeft, {kStrip, 30}, {242, 32}, style::kPanel);
  Label(*hint, "Text", "Tap the lower half for the lower army, the upper half for the upper army", kCenter,
        {kStrip, 30}, {0, 0}, style::kBody);

  GameObject* bottomRight = MakeRect(canvas, "BottomRight", kBottomRight, {190, 210}, {-10, 10});
  engine::Button* battle =
      KeyButton(*bottomRight, "Battle", "BATTLE", kBottomRight, {190, 94}, {0, 0}, &ui, [&ui] { ui.StartPvE(); });
  battle->GetComponent<engine::Image>()->color = kBattle;
  battle->transform().Find("Text")->gameObject().GetComponent<engine::Text>()->bold = true;
  Panel(battle->gameObject(), "Mask", kCenter, {190, 94}, {0, 0}, Color(0.1f, 0.1f, 0.1f, 0.65f))
      ->GetComponent<engine::Image>()
      ->raycastTarget = false;
  GameObject* tools = MakeRect(*bottomRight, "Tools", kTopRight, {190, 110}, {0, 0});
  const glm::vec2 tool{92, 52};
  ui._undoBtn = SmallKey(KeyButton(*tools, "Undo", "Undo", kTopLeft, tool, {0, 0}, &ui, [&ui] { ui.Undo(); }), style::kBody);
  SmallKey(KeyButton(*tools, "Clear", "Clear", kTopRight, tool, {0, 0}, &ui, [&ui] { ui.ClearAll(); }), style::kBody);
  SmallKey(KeyButton(*tools, "ClearLeft", "Clear lower", kBottomLeft, tool, {0, 0}, &ui, [&ui] { ui.ClearLeft(); }), style::kSmall);
  SmallKey(KeyButton(*tools, "ClearRight", "Clear upper", kBottomRight, tool, {0, 0}, &ui, [&ui] { ui.ClearRight(); }), style::kSmall);
  // The lower army as a code to send; a friend's code as the upper army.
  // Hidden while a play-test's Back to editor stands in their place.
  GameObject* challenge = MakeRect(canvas, "Challenge", kTopLeft, {260, 84}, {146, -10});
  SmallKey(KeyButton(*challenge, "CopyChallenge", "Copy challenge", kTop, {260, 40}, {0, 0}, &ui,
                     [&ui] { ui.ShowPopupMessage(setup::CopyCustomChallenge()); }),
           style::kSmall);
  SmallKey(KeyButton(*challenge, "EnterChallenge", "Enter challenge", kBottom, {260, 40}, {0, 0}, &ui,
                     [&ui] { ui.ShowPopupMessage(setup::EnterCustomChallenge()); }),
           style::kSmall);

  GameObject* line = Panel(canvas, "PopupMessage", kCenter, {560, 70}, {0, 0}, kDark);
  line->GetComponent<engine::Image>()->raycastTarget = false;
  MakeText(*line, "Text", "", kCenter, {540, 60}, {0, 0}, style::kHeading)->color = style::kGold;
  ui._popupMessage = line->AddComponent<PopupMessage>();
  line->SetActive(false);
}

}  // namespace

void BuildCustomScene(engine::Scene&) {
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

  GameObject* scripts = GameObject::Create("CustomScripts");
  scripts->AddComponent<MyPool>();
  GameObject* canvas = MakeCanvas("Canvas", Color(0, 0, 0, 0));
  BuildTop(*canvas, *canvas->AddComponent<CustomUI>());
  CustomUI* ui = canvas->GetComponent<CustomUI>();
  BuildBottom(*canvas, *ui);
  scripts->AddComponent<CustomManager>();
  UnitAdder* adder = scripts->AddComponent<UnitAdder>();
  adder->_mainCamera = cameraObject;
  adder->_manager = scripts;

  DeploymentView* framing = cameraObject->AddComponent<DeploymentView>();
  framing->canvas = canvas->GetComponent<engine::Canvas>();
  // Both halves take placements: the look point may go up the whole field.
  framing->reachMaxZ = 40;
  engine::Button* view = KeyButton(*canvas, "ViewToggle", DeploymentView::kWholeFieldKey, kTopRight, {210, 84},
                                   {-200, -10}, framing, [framing] { framing->ToggleOverview(); });
  framing->toggleLabel = view->transform().Find("Text")->gameObject().GetComponent<engine::Text>();
  framing->toggleLabel->fontSize = style::kBody;
  framing->topUnits = kTopBar;
  framing->bottomUnits = kBottomStrip;
  canvas->AddComponent<CustomLayout>()->framing = framing;
}

}  // namespace content
