// The stage editor: the lower half of the battlefield seen through the
// set-up screens' deployment view, with a one-unit grid, and the
// screen over it. Top: home, the stage number, nation and money cap fields,
// load, save, the play test, undo and clear, then the message line. Bottom:
// the card strip with its pages, and the army's cost.
#include <string>

#include "content/scenes/battlefield.h"
#include "content/scenes/scenes.h"
#include "content/scenes/setup_widgets.h"
#include "content/scenes/widgets.h"
#include "engine/application.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "setup/deployment_view.h"
#include "setup/test_lobby_camera.h"
#include "setup/test_lobby_manager.h"
#include "setup/test_lobby_ui.h"
#include "setup/ui_text.h"
#include "view/my_pool.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;

// Builds the stage editor's scene and keeps its screen fitted to the window. BuildEditorScene
// makes the camera, the battlefield and the canvas, then BuildTop and BuildCards hang the widgets
// on it; buttons call the one TestLobbyUI on that canvas, while unit cards call their own
// TestUnitButton. EditorLayout is added last: it finds widgets by path, moves them for a wide or
// an upright window and tells TestLobbyCamera how much room the bars take. Widget names are thus
// shared by the builders and EditorLayout, and must change in both.
constexpr float kStrip = 8 + kCardPitch * TestLobbyUI::COUNT_PER_PAGE;
const Color kField{0.93f, 0.92f, 0.86f, 1};
const Color kFieldText{0.08f, 0.08f, 0.06f, 1};

// Wide windows: one top row of fields and buttons, the pager beside the
// cards. Upright ones: a 900 units wide canvas, the buttons on a second top
// row, the pager and the cost on a row above the cards.
class EditorLayout : public engine::ComponentOf<EditorLayout> {
 public:
  engine::WeakRef<DeploymentView> framing;

 protected:
  void Awake() override { Apply(); }
  void Update() override { Apply(); }

 private:
  void Apply();
  // Marks that a first layout was done. portrait_ alone starts as false, which would pass for a
  // wide window already laid out.
  bool applied_ = false;
  bool portrait_ = false;
};

void EditorLayout::Apply() {
  const bool portrait = engine::Screen::height() > engine::Screen::width();
  if (applied_ && portrait == portrait_) return;
  applied_ = true;
  portrait_ = portrait;
  if (auto* canvas = GetComponent<engine::Canvas>()) {
    canvas->referenceResolution = portrait ? glm::vec2(900, 1600) : kReferenceResolution;
  }
  GameObject& root = gameObject();
  float top = 0;
  float bottom = 0;
  if (portrait) {
    PlaceWidget(root, "UICanvas/TopCanvas/Buttons", kTopLeft, {640, 84}, {0, -94});
    PlaceWidget(root, "RightCanvas", kTopLeft, {560, 48}, {14, -198});
    PlaceWidget(root, "RightCanvas/Text", kCenter, {548, 44}, {0, 0});
    PlaceWidget(root, "Revert", kBottomLeft, {220, 70}, {390, 192});
    PlaceWidget(root, "ViewToggle", kTopRight, {300, 48}, {-14, -198});
    PlaceWidget(root, "TopCanvas", kBottomLeft, {kStrip, kCardHeight + 16}, {40, 10});
    PlaceWidget(root, "Pager", kBottomLeft, {330, 70}, {40, 192});
    PlaceWidget(root, "Pager/Prev", kBottomLeft, {90, 70}, {0, 0});
    PlaceWidget(root, "Pager/Next", kBottomRight, {90, 70}, {0, 0});
    PlaceWidget(root, "Pager/Page", kCenter, {140, 70}, {0, 0});
    PlaceWidget(root, "Hint", kBottomLeft, {kStrip, 30}, {40, 270});
    PlaceWidget(root, "UICanvas/Bottom", kBottomRight, {240, 70}, {-40, 192});
    top = 250;
    bottom = 310;
  } else {
    PlaceWidget(root, "UICanvas/TopCanvas/Buttons", kTopLeft, {640, 84}, {430, 0});
    PlaceWidget(root, "RightCanvas", kTopLeft, {860, 40}, {14, -100});
    PlaceWidget(root, "RightCanvas/Text", kCenter, {844, 36}, {0, 0});
    PlaceWidget(root, "Revert", kTopRight, {150, 40}, {-244, -100});
    PlaceWidget(root, "ViewToggle", kTopRight, {220, 40}, {-14, -100});
    PlaceWidget(root, "TopCanvas", kBottomLeft, {kStrip, kCardHeight + 16}, {10, 10});
    PlaceWidget(root, "Pager", kBottomLeft, {200, kCardHeight + 16}, {kStrip + 20, 10});
    PlaceWidget(root, "Pager/Prev", kTopLeft, {95, 100}, {0, 0});
    PlaceWidget(root, "Pager/Next", kTopRight, {95, 100}, {0, 0});
    PlaceWidget(root, "Pager/Page", kBottom, {200, 60}, {0, 0});
    PlaceWidget(root, "Hint", kBottomLeft, {kStrip + 210, 30}, {10, kCardHeight + 32});
    PlaceWidget(root, "UICanvas/Bottom", kBottomRight, {220, 100}, {-10, 10});
    top = 146;
    bottom = kCardHeight + 66;
  }
  if (DeploymentView* camera = framing.Get()) {
    camera->topUnits = top;
    camera->bottomUnits = bottom;
    camera->Frame();
  }
}

// A caption over an input field named name with its "Text" and
// "Placeholder".
engine::InputField* MakeField(GameObject& parent, const std::string& name, const std::string& caption,
                              const std::string& placeholder, float x, float width) {
  Label(parent, name + "Caption", caption, kTopLeft, {width, 26}, {x, 0}, style::kSmall);
  engine::Image* box = MakeImage(parent, name, kBottomLeft, {width, 52}, {x, 0}, kField);
  engine::InputField* field = box->gameObject().AddComponent<engine::InputField>();
  field->contentType = engine::InputContentType::IntegerNumber;
  field->characterLimit = 6;
  engine::Text* text = MakeText(box->gameObject(), "Text", "", kCenter, {width - 12, 48}, {0, 0}, style::kButtonText);
  text->color = kFieldText;
  engine::Text* hint = Label(box->gameObject(), "Placeholder", placeholder, kCenter, {width - 12, 48}, {0, 0}, style::kBody);
  hint->color = Color(0.45f, 0.45f, 0.42f, 1);
  return field;
}

void BuildTop(GameObject& canvas, TestLobbyUI& ui) {
  KeyButton(canvas, "Home", "Home", kTopLeft, {100, 84}, {14, -10}, &ui, [&ui] { ui.LoadHome(); })
      ->transform()
      .Find("Text")
      ->gameObject()
      .GetComponent<engine::Text>()
      ->fontSize = style::kButtonText;
  GameObject* uiCanvas = MakeRect(canvas, "UICanvas", kCenter, {0, 0});
  uiCanvas->GetComponent<engine::RectTransform>()->Stretch();
  GameObject* top = MakeRect(*uiCanvas, "TopCanvas", kTopLeft, {1142, 84}, {124, -10});
  MakeField(*top, "Stage", "Stage", "1-9999", 0, 120);
  Label(*top, "DropdownCaption", "Nation", kTopLeft, {140, 26}, {130, 0}, style::kSmall);
  engine::Image* box = MakeImage(*top, "Dropdown", kBottomLeft, {140, 52}, {130, 0}, kField);
  engine::Dropdown* dropdown = box->gameObject().AddComponent<engine::Dropdown>();
  // The nations in the player's language; the stage keeps the code of the
  // option chosen (TestLobbyUI::NationCode).
  dropdown->AddOptions({setup::Tr("USA"), setup::Tr("GER")});
  dropdown->itemHeight = 44;
  MakeText(box->gameObject(), "Label", setup::Tr("USA"), kCenter, {128, 48}, {0, 0}, style::kButtonText)->color = kFieldText;
  dropdown->onValueChanged.AddListener(&ui, [&ui](int index) { ui.Dropdown_IndexChanged(index); });
  // It opens holding a number: typing into it replaces that number.
  MakeField(*top, "Salary", "Money cap", std::to_string(TestLobbyUI::DEFAULT_SALARY), 280, 140)->selectAllOnFocus =
      true;

  GameObject* buttons = MakeRect(*top, "Buttons", kTopLeft, {640, 84}, {430, 0});
  const struct {
    const char* name;
    const char* key;
    float x, width;
    void (TestLobbyUI::*press)();
  } rows[] = {
      {"Load", "Load", 0, 110, &TestLobbyUI::Load},
      {"Save", "Save", 120, 110, &TestLobbyUI::Save},
      {"PlayTest", "Play test", 240, 160, &TestLobbyUI::PlayTest},
      {"Undo", "Undo", 410, 110, &TestLobbyUI::Undo},
      {"Clear", "Clear", 530, 110, &TestLobbyUI::ClearAll},
  };
  for (const auto& row : rows) {
    const auto press = row.press;
    engine::Button* button =
        KeyButton(*buttons, row.name, row.key, kTopLeft, {row.width, 84}, {row.x, 0}, &ui, [&ui, press] { (ui.*press)(); });
    button->transform().Find("Text")->gameObject().GetComponent<engine::Text>()->fontSize = style::kBody;
    if (std::string(row.name) == "PlayTest") button->GetComponent<engine::Image>()->color = style::kButtonUrgent;
  }

  engine::Button* revert = KeyButton(canvas, "Revert", "Use shipped", kTopRight, {150, 40}, {-244, -100}, &ui,
                                     [&ui] { ui.Revert(); });
  revert->transform().Find("Text")->gameObject().GetComponent<engine::Text>()->fontSize = style::kBody;
  GameObject* right = Panel(canvas, "RightCanvas", kTopRight, {620, 44}, {-14, -104}, style::kPanel);
  right->GetComponent<engine::Image>()->raycastTarget = false;
  MakeText(*right, "Text", "", kCenter, {600, 40}, {0, 0}, style::kBody)->color = style::kGold;

  GameObject* bottom = MakeRect(*uiCanvas, "Bottom", kBottomRight, {220, 100}, {-10, 10});
  GameObject* cost = Panel(*bottom, "BgCenter", kCenter, {0, 0}, {0, 0});
  cost->GetComponent<engine::RectTransform>()->Stretch();
  Label(*cost, "Caption", "Army cost", kTop, {210, 26}, {0, -4}, style::kSmall);
  engine::Text* cap = MakeText(*cost, "SalaryCap", "0", kBottom, {210, 44}, {0, 4}, style::kLarge);
  cap->bold = true;
  cap->color = style::kGold;
}

void BuildCards(GameObject& canvas, TestLobbyUI& ui) {
  GameObject* strip = Panel(canvas, "TopCanvas", kBottomLeft, {kStrip, kCardHeight + 16}, {10, 10});
  for (int no = 0; no < TestLobbyUI::COUNT_PER_PAGE; ++no) {
    engine::Button* button =
        BuildUnitCard(*strip, "TestUnit" + std::to_string(no), {8 + kCardPitch * static_cast<float>(no), -8});
    TestUnitButton* unit = button->gameObject().AddComponent<TestUnitButton>();
    unit->no = no;
    button->onClick.AddListener(unit, [unit] { unit->OnClick(); });
  }
  GameObject* pager = MakeRect(canvas, "Pager", kBottomLeft, {200, kCardHeight + 16}, {kStrip + 20, 10});
  MakeButton(*pager, "Prev", "<", kTopLeft, {95, 100}, {0, 0}, &ui, [&ui] { ui.PrevPage(); });
  MakeButton(*pager, "Next", ">", kTopRight, {95, 100}, {0, 0}, &ui, [&ui] { ui.NextPage(); });
  MakeText(*pager, "Page", "1 / 1", kBottom, {200, 60}, {0, 0}, style::kHeading)->bold = true;
  GameObject* hint = Panel(canvas, "Hint", kBottomLeft, {kStrip + 210, 30}, {10, kCardHeight + 32}, style::kPanel);
  hint->GetComponent<engine::Image>()->raycastTarget = false;
  Label(*hint, "Text", "Tap a square to place, a unit to remove; drag to pan, pinch or wheel to zoom", kCenter,
        {kStrip + 200, 30}, {0, 0}, style::kBody);
}

}  // namespace

void BuildEditorScene(engine::Scene&) {
  GameObject* cameraObject = MakeCamera(Color(0.30f, 0.36f, 0.22f, 1));
  auto* camera = cameraObject->GetComponent<engine::Camera>();
  camera->farClipPlane = 500;
  BuildBattlefield();

  GameObject* scripts = GameObject::Create("EditorScripts");
  scripts->AddComponent<MyPool>();
  scripts->AddComponent<TestLobbyManager>();

  GameObject* canvas = MakeCanvas("Canvas", Color(0, 0, 0, 0));
  TestLobbyUI* ui = canvas->AddComponent<TestLobbyUI>();
  BuildTop(*canvas, *ui);
  BuildCards(*canvas, *ui);

  DeploymentView* framing = cameraObject->AddComponent<DeploymentView>();
  framing->canvas = canvas->GetComponent<engine::Canvas>();
  cameraObject->AddComponent<TestLobbyCamera>();
  engine::Button* view = KeyButton(*canvas, "ViewToggle", DeploymentView::kWholeFieldKey, kTopRight, {230, 56},
                                   {-14, -410}, framing, [framing] { framing->ToggleOverview(); });
  framing->toggleLabel = view->transform().Find("Text")->gameObject().GetComponent<engine::Text>();
  framing->toggleLabel->fontSize = style::kBody;
  canvas->AddComponent<EditorLayout>()->framing = framing;
}

}  // namespace content
