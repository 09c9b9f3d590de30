// The Replays screen: the saved battles, each with Play, Chart and Delete,
// pages of them, a status line, and the chart of the battle last asked for.
// Play fights the battle again in the battle scene, as --replay does.
#include <string>

#include "content/scenes/game_scene.h"
#include "content/scenes/scenes.h"
#include "content/scenes/setup_widgets.h"
#include "content/scenes/widgets.h"
#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "match/battle_file.h"
#include "match/game_manager.h"
#include "match/match_info.h"
#include "match/replays_screen.h"
#include "match/value_chart.h"
#include "progress/initializer.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;

const Color kRow{0.10f, 0.11f, 0.09f, 0.90f};

// Where a widget stands and how large its text is, in one window shape.
struct Spot {
  glm::vec2 anchor;
  glm::vec2 size;
  glm::vec2 offset;
  float font;  // 0: leave the text as it is
};

void Put(GameObject& root, const std::string& path, const Spot& spot) {
  engine::Transform* part = root.transform().Find(path);
  if (!part) return;
  if (auto* rect = part->gameObject().GetComponent<engine::RectTransform>()) {
    rect->Place(spot.anchor, spot.size, spot.offset);
  }
  // A font of 0: a widget without text of its own (a row, the chart).
  if (auto* text = part->gameObject().GetComponent<engine::Text>(); text && spot.font > 0) text->fontSize = spot.font;
  // A button's label fills the button.
  if (engine::Transform* label = part->Find("Text"); label && part->gameObject().GetComponent<engine::Button>()) {
    if (auto* rect = label->gameObject().GetComponent<engine::RectTransform>()) rect->Place(kCenter, spot.size, {0, 0});
    if (auto* text = label->gameObject().GetComponent<engine::Text>()) text->fontSize = spot.font;
  }
}

// Wide windows: one line per battle, its buttons at the right, on a
// 1280 by 720 canvas. Upright ones (a phone held as phones are): a 720
// units wide canvas, so that a phone's pixels are canvas units, and each
// battle on two lines, its summary above its buttons, in type a phone
// reads at arm's length.
class ReplaysLayout : public engine::ComponentOf<ReplaysLayout> {
 protected:
  void Awake() override { Apply(); }
  void Update() override { Apply(); }

 private:
  void Apply() {
    const bool upright = engine::Screen::height() > engine::Screen::width();
    if (applied_ && upright == upright_) return;
    applied_ = true;
    upright_ = upright;
    GameObject& root = gameObject();
    const auto pick = [upright](const Spot& wide, const Spot& tall) { return upright ? tall : wide; };
    Put(root, "Home", pick({kTopLeft, {120, 70}, {14, -10}, style::kButtonText}, {kTopLeft, {150, 76}, {12, -12}, style::kHeading}));
    Put(root, "Title", pick({kTop, {400, 70}, {0, -10}, style::kLarge}, {kTop, {380, 76}, {0, -12}, style::kLarge}));
    const float rowPitch = upright ? 128 : 58;
    Put(root, "Rows", pick({kTopLeft, {1250, 6 * 58.0f}, {14, -92}, 0}, {kTopLeft, {696, 6 * 128.0f}, {12, -104}, 0}));
    for (int i = 0; i < ReplaysScreen::ROWS; ++i) {
      const std::string row = "Rows/Row" + std::to_string(i);
      Put(root, row, pick({kTopLeft, {1250, 52}, {0, -rowPitch * i}, 0}, {kTopLeft, {696, 120}, {0, -rowPitch * i}, 0}));
      Put(root, row + "/Text", pick({{0, 0.5f}, {880, 48}, {10, 0}, style::kBody}, {kTopLeft, {676, 52}, {10, -4}, style::kButtonText}));
      Put(root, row + "/Play", pick({{1, 0.5f}, {110, 44}, {-250, 0}, style::kBody}, {kBottomRight, {200, 56}, {-432, 8}, style::kButtonText}));
      Put(root, row + "/Chart", pick({{1, 0.5f}, {110, 44}, {-128, 0}, style::kBody}, {kBottomRight, {200, 56}, {-220, 8}, style::kButtonText}));
      Put(root, row + "/Delete", pick({{1, 0.5f}, {110, 44}, {-6, 0}, style::kBody}, {kBottomRight, {200, 56}, {-8, 8}, style::kButtonText}));
    }
    Put(root, "Empty", pick({kTop, {1000, 40}, {0, -120}, style::kBody}, {kTop, {680, 120}, {0, -120}, style::kHeading}));
    const float pages = upright ? -104 - 6 * 128.0f - 12 : -448;
    Put(root, "Previous", pick({kTopLeft, {150, 48}, {14, -448}, style::kBody}, {kTopLeft, {200, 64}, {12, pages}, style::kButtonText}));
    Put(root, "Page", pick({kTopLeft, {200, 48}, {174, -448}, style::kBody}, {kTopLeft, {272, 64}, {224, pages}, style::kButtonText}));
    Put(root, "Next", pick({kTopLeft, {150, 48}, {384, -448}, style::kBody}, {kTopLeft, {200, 64}, {508, pages}, style::kButtonText}));
    Put(root, "Status", pick({kTopLeft, {1250, 30}, {14, -500}, style::kBody}, {kTopLeft, {696, 64}, {12, pages - 72}, style::kBody}));
    Put(root, "Chart", pick({kBottom, {1250, 170}, {0, 12}, 0}, {kBottom, {696, 220}, {0, 12}, 0}));
    // A chart drawn for the other shape would not fit this one; Chart
    // draws it again.
    if (engine::Transform* chart = root.transform().Find("Chart")) {
      chart->gameObject().SetActive(false);
      if (auto* drawn = chart->gameObject().GetComponent<ValueChart>()) drawn->captionFont = style::kBody;
    }
  }

  bool applied_ = false;
  bool upright_ = false;
};

void PlayReplay(std::shared_ptr<const BattleRecord> record) {
  if (!record) return;
  GameSceneLaunch& launch = NextGameLaunch();
  launch = {};
  FillPlayers(*record, MatchInfo::Down(), MatchInfo::Up());
  MatchInfo::Setting(GAME_MODE::REPLAY, game::SIDE::DOWN);
  launch.replay = std::move(record);
  launch.backScene = "Replays";
  engine::SceneManager::LoadScene("Game");
}

}  // namespace

void BuildReplaysScene(engine::Scene&) {
  // The battle scene loads no tables; a replay started here needs them.
  Initializer::TryInit();
  MakeCamera(style::kBackdrop);
  GameObject* canvas = MakeCanvas("Canvas", style::kBackdrop);
  canvas->GetComponent<CanvasFit>()->portraitReference = {720, 1280};
  auto* screen = canvas->AddComponent<ReplaysScreen>();
  screen->gameVersion = GameManager::BuildVersion();
  screen->rowColor = style::kLabel;
  screen->unreadableColor = style::kWarning;
  screen->onPlay = PlayReplay;

  KeyButton(*canvas, "Home", "Home", kTopLeft, {120, 70}, {14, -10}, screen,
            [] { engine::SceneManager::LoadScene("Home"); });
  Label(*canvas, "Title", "Replays", kTop, {400, 70}, {0, -10}, style::kLarge)->bold = true;

  GameObject* rows = MakeRect(*canvas, "Rows", kTopLeft, {1250, 6 * 58.0f}, {14, -92});
  for (int i = 0; i < ReplaysScreen::ROWS; ++i) {
    GameObject* row = Panel(*rows, "Row" + std::to_string(i), kTopLeft, {1250, 52}, {0, -58.0f * i}, kRow);
    ReplaysScreen::Row r;
    r.root = row;
    r.text = MakeText(*row, "Text", "", {0, 0.5f}, {880, 48}, {10, 0}, style::kBody, engine::TextAnchor::MiddleLeft);
    r.play = &KeyButton(*row, "Play", "Play", {1, 0.5f}, {110, 44}, {-250, 0}, screen,
                        [screen, i] { screen->Play(i); })
                  ->gameObject();
    r.chart = &KeyButton(*row, "Chart", "Chart", {1, 0.5f}, {110, 44}, {-128, 0}, screen,
                         [screen, i] { screen->ShowChart(i); })
                   ->gameObject();
    engine::Button* del = KeyButton(*row, "Delete", "Delete", {1, 0.5f}, {110, 44}, {-6, 0}, screen,
                                    [screen, i] { screen->Delete(i); });
    r.deleteLabel = del->transform().Find("Text")->gameObject().GetComponent<engine::Text>();
    screen->_rows.push_back(r);
  }
  screen->_empty = Label(*canvas, "Empty", "No saved battles yet: Save battle after a battle keeps one here.", kTop,
                         {1000, 40}, {0, -120}, style::kBody);

  KeyButton(*canvas, "Previous", "Previous", kTopLeft, {150, 48}, {14, -448}, screen,
            [screen] { screen->PreviousPage(); });
  screen->_page = MakeText(*canvas, "Page", "", kTopLeft, {200, 48}, {174, -448}, style::kBody);
  KeyButton(*canvas, "Next", "Next", kTopLeft, {150, 48}, {384, -448}, screen, [screen] { screen->NextPage(); });
  screen->_status = MakeText(*canvas, "Status", "", kTopLeft, {1250, 30}, {14, -500}, style::kBody, engine::TextAnchor::MiddleLeft);

  GameObject* chart = MakeRect(*canvas, "Chart", kBottom, {1250, 170}, {0, 12});
  screen->_chart = chart->AddComponent<ValueChart>();
  screen->_chart->captionColor = style::kLabel;
  chart->SetActive(false);
  canvas->AddComponent<ReplaysLayout>();
}

}  // namespace content
