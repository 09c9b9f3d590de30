// The unit catalogue: the cards of a nation, the chosen kind's stat panel,
// and the showcase of an epic kind turning on the spot over the scene's own
// backdrop. Top: home, the nation selector, the title and the gem balance.
#include <string>

#include "content/scenes/scenes.h"
#include "content/scenes/setup_widgets.h"
#include "content/scenes/widgets.h"
#include "engine/application.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/ui.h"
#include "progress/stat_ui.h"
#include "progress/unit_viewer.h"
#include "setup/popup_message.h"
#include "sound/sound_manager.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;

const Color kGemColor = style::kGem;
const Color kBuyColor{0.16f, 0.45f, 0.62f, 1};

// Wide windows: the card grid on the left, the showcase in the middle, the
// stat panel on the right. Upright ones: a 900 units wide canvas with the
// stat panel on top (its lines in two columns), the showcase, then larger
// cards.
class StatLayout : public engine::ComponentOf<StatLayout> {
 protected:
  void Awake() override { Apply(); }
  void Update() override { Apply(); }

 private:
  void Apply();
  void PlaceCards(const glm::vec2& origin, const glm::vec2& card, float gap);
  // Makes the first Apply run even in a wide window, where portrait_'s initial false already
  // matches.
  bool applied_ = false;
  bool portrait_ = false;
};

// Sets the size of the text at path under root and does nothing if the object or its Text is
// missing.
void SetFontSize(GameObject& root, const std::string& path, float size) {
  if (engine::Transform* part = root.transform().Find(path)) {
    if (auto* text = part->gameObject().GetComponent<engine::Text>()) text->fontSize = size;
  }
}

// Lays the cards out in rows of five from origin and fits their parts to the card's size. Upright,
// card 7 has column 2 and row 1: x = 18 + 2 * 172 = 362, y = -886 - 176 = -1062.
void StatLayout::PlaceCards(const glm::vec2& origin, const glm::vec2& card, float gap) {
  GameObject& root = gameObject();
  for (int i = 0; i < StatUI::UNIT_BUTTON_COUNT; ++i) {
    const std::string name = "UnitButton" + std::to_string(i);
    const glm::vec2 offset(origin.x + static_cast<float>(i % 5) * (card.x + gap),
                           origin.y - static_cast<float>(i / 5) * (card.y + gap));
    PlaceWidget(root, name, kTopLeft, card, offset);
    // 36 is what the rest of the card needs: 4 above the picture, 30 for the name and 2 below it.
    // A 112 high card gets a 76 high picture.
    PlaceWidget(root, name + "/Button", kTop, {card.x - 8, card.y - 36}, {0, -4});
    PlaceWidget(root, name + "/Name", kBottom, {card.x - 2, 30}, {0, 2});
    PlaceWidget(root, name + "/Lock", kTop, {card.x - 8, card.y - 36}, {0, -4});
  }
}

void StatLayout::Apply() {
  const bool portrait = engine::Screen::height() > engine::Screen::width();
  if (applied_ && portrait == portrait_) return;
  applied_ = true;
  portrait_ = portrait;
  if (auto* canvas = GetComponent<engine::Canvas>()) {
    canvas->referenceResolution = portrait ? glm::vec2(900, 1600) : kReferenceResolution;
  }
  GameObject& root = gameObject();
  const float panelWidth = portrait ? 880 : 450;
  if (portrait) {
    PlaceWidget(root, "Title", kTop, {310, 84}, {97, -10});
    PlaceWidget(root, "UnitStat", kTop, {panelWidth, 470}, {0, -106});
    PlaceWidget(root, "Showcase", kTop, {880, 290}, {0, -586});
    PlaceCards({18, -886}, {164, 168}, 8);
  } else {
    PlaceWidget(root, "Title", kTop, {400, 84}, {0, -10});
    PlaceWidget(root, "UnitStat", kTopRight, {panelWidth, 604}, {-14, -106});
    PlaceWidget(root, "Showcase", kTopLeft, {262, 520}, {550, -106});
    PlaceCards({14, -106}, {100, 112}, 6);
  }
  PlaceWidget(root, "UnitStat/Content", kTopLeft, {panelWidth - 178, 105}, {168, -50});
  for (int i = 0; i < StatUI::STAT_DISPLAY_COUNT; ++i) {
    const int column = portrait ? i / 6 : 0;
    const int row = portrait ? i % 6 : i;
    const float columnWidth = portrait ? 415 : panelWidth - 20;
    const float x = 10 + static_cast<float>(column) * (columnWidth + 30);
    const float y = -165 - static_cast<float>(row) * (portrait ? 34.0f : 29.0f);
    PlaceWidget(root, "UnitStat/Key" + std::to_string(i), kTopLeft, {columnWidth - 150, 28}, {x, y});
    PlaceWidget(root, "UnitStat/Val" + std::to_string(i), kTopLeft, {150, 28}, {x + columnWidth - 150, y});
    SetFontSize(root, "UnitStat/Key" + std::to_string(i), portrait ? style::kButtonText : style::kBody);
    SetFontSize(root, "UnitStat/Val" + std::to_string(i), portrait ? style::kButtonText : style::kBody);
  }
  SetFontSize(root, "UnitStat/Content", portrait ? style::kBody : style::kSmall);
  for (int i = 0; i < StatUI::UNIT_BUTTON_COUNT; ++i) {
    SetFontSize(root, "UnitButton" + std::to_string(i) + "/Name", portrait ? style::kBody : style::kSmall);
  }
}

void BuildTop(GameObject& canvas, StatUI& ui) {
  KeyButton(canvas, "Home", "Home", kTopLeft, {120, 84}, {14, -10}, &ui, [&ui] { ui.LoadHome(); });
  GameObject* nation = Panel(canvas, "Nation", kTopLeft, {240, 84}, {144, -10});
  Label(*nation, "Caption", "Nation", kTop, {230, 24}, {0, -4}, style::kSmall);
  engine::Text* name = Label(*nation, "Name", "USA", kBottom, {120, 50}, {0, 4}, style::kHeading);
  name->bold = true;
  ui._nationText = name;
  MakeButton(*nation, "Left", "<", kBottomLeft, {50, 50}, {8, 8}, &ui, [&ui] { ui.StepNation(true); });
  MakeButton(*nation, "Right", ">", kBottomRight, {50, 50}, {-8, 8}, &ui, [&ui] { ui.StepNation(false); });
  Label(canvas, "Title", "Unit catalogue", kTop, {400, 84}, {0, -10}, style::kLarge)->bold = true;
  GameObject* gem = Panel(canvas, "Gem", kTopRight, {176, 84}, {-14, -10});
  Label(*gem, "Caption", "Gems", kTop, {170, 24}, {0, -4}, style::kSmall);
  MakeText(*gem, "Text", "0", kBottom, {170, 52}, {0, 4}, style::kLarge)->color = kGemColor;
}

void BuildCards(GameObject& canvas) {
  for (int i = 0; i < StatUI::UNIT_BUTTON_COUNT; ++i) {
    GameObject* card = Panel(canvas, "UnitButton" + std::to_string(i), kTopLeft, {100, 112}, {0, 0},
                             StatUnitButton::UNSELECTED_COLOR);
    engine::Image* picture = MakeImage(*card, "Button", kTop, {92, 76}, {0, -4}, style::kWell);
    picture->raycastTarget = false;
    MakeText(*card, "Name", "", kBottom, {98, 30}, {0, 2}, style::kSmall);
    GameObject* lock = Panel(*card, "Lock", kTop, {92, 76}, {0, -4}, style::kVeil);
    lock->GetComponent<engine::Image>()->raycastTarget = false;
    Label(*lock, "Text", "LOCKED", kCenter, {92, 30}, {0, 0}, style::kSmall)->color = style::kWarning;
    StatUnitButton* unit = card->AddComponent<StatUnitButton>();
    card->AddComponent<engine::Button>()->onClick.AddListener(unit, [unit] { unit->OnClick(); });
  }
}

void BuildStatPanel(GameObject& canvas, StatUI& ui) {
  GameObject* panel = Panel(canvas, "UnitStat", kTopRight, {450, 604}, {-14, -106}, kDark);
  panel->GetComponent<engine::Image>()->raycastTarget = false;
  engine::Text* title = MakeText(*panel, "Title", "", kTop, {430, 40}, {0, -6}, style::kHeading);
  title->bold = true;
  title->color = style::kGold;
  MakeImage(*panel, "Image", kTopLeft, {150, 105}, {10, -50}, style::kWell)->raycastTarget = false;
  MakeText(*panel, "Content", "", kTopLeft, {272, 105}, {168, -50}, style::kSmall, engine::TextAnchor::UpperLeft);
  for (int i = 0; i < StatUI::STAT_DISPLAY_COUNT; ++i) {
    MakeText(*panel, "Key" + std::to_string(i), "", kTopLeft, {280, 28}, {10, 0}, style::kBody, engine::TextAnchor::MiddleLeft);
    engine::Text* val =
        MakeText(*panel, "Val" + std::to_string(i), "", kTopLeft, {150, 28}, {290, 0}, style::kBody, engine::TextAnchor::MiddleRight);
    val->bold = true;
  }
  engine::Button* buy = MakeButton(*panel, "Buy", "", kBottom, {300, 64}, {0, 12}, &ui, [&ui] { ui.Buy(); });
  buy->GetComponent<engine::Image>()->color = kBuyColor;
  PlaceWidget(buy->gameObject(), "Text", glm::vec2(1, 0.5f), {140, 64}, {-14, 0});
  engine::Text* price = buy->transform().Find("Text")->gameObject().GetComponent<engine::Text>();
  price->alignment = engine::TextAnchor::MiddleRight;
  price->bold = true;
  price->color = kGemColor;
  Label(buy->gameObject(), "Caption", "Buy with gems", {0, 0.5f}, {160, 64}, {14, 0}, style::kBody,
        engine::TextAnchor::MiddleLeft)
      ->raycastTarget = false;
}

}  // namespace

void BuildStatScene(engine::Scene&) {
  GameObject* cameraObject = MakeCamera(style::kBackdrop);
  auto* camera = cameraObject->GetComponent<engine::Camera>();
  camera->fieldOfView = 40;
  cameraObject->transform().SetEulerAngles({14, 0, 0});
  GameObject* sun = GameObject::Create("Directional Light");
  sun->transform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<engine::Light>()->intensity = 0.9f;
  BGM::Create();

  GameObject* canvas = MakeCanvas("Canvas", Color(0, 0, 0, 0));
  StatUI* ui = canvas->AddComponent<StatUI>();
  BuildTop(*canvas, *ui);
  BuildCards(*canvas);
  GameObject* showcase = Panel(*canvas, "Showcase", kTopLeft, {262, 520}, {550, -106}, Color(0, 0, 0, 0));
  showcase->GetComponent<engine::Image>()->raycastTarget = false;
  Label(*showcase, "Caption", "Epic units", kTop, {260, 30}, {0, -6}, style::kBody);
  BuildStatPanel(*canvas, *ui);
  GameObject* line = Panel(*canvas, "PopupMessage", kCenter, {560, 70}, {0, 0}, style::kPanelStrong);
  line->GetComponent<engine::Image>()->raycastTarget = false;
  MakeText(*line, "Text", "", kCenter, {540, 60}, {0, 0}, style::kHeading)->color = style::kGold;
  line->AddComponent<PopupMessage>();
  line->SetActive(false);
  canvas->AddComponent<StatLayout>();

  GameObject* viewer = GameObject::Create("UnitViewer");
  viewer->AddComponent<UnitViewer>();
  ShowcaseFrame* frame = viewer->AddComponent<ShowcaseFrame>();
  frame->frame = showcase->GetComponent<engine::RectTransform>();
  frame->camera = camera;
  frame->figureHeight = 5.5f;
}

}  // namespace content
