// The Replays screen: the saved battles, each with Play, Chart and Delete,
// pages of them, a status line, and the chart of the battle last asked for.
// Play fights the battle again in the battle scene, as --replay does.
#include <string>

#include "content/scenes/game_scene.h"
#include "content/scenes/scenes.h"
#include "content/scenes/setup_widgets.h"
#include "content/scenes/widgets.h"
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
  MakeCamera(Color(0.2f, 0.22f, 0.18f));
  GameObject* canvas = MakeCanvas("Canvas", Color(0.2f, 0.22f, 0.18f));
  auto* screen = canvas->AddComponent<ReplaysScreen>();
  screen->gameVersion = GameManager::BuildVersion();
  screen->onPlay = PlayReplay;

  KeyButton(*canvas, "Home", "Home", kTopLeft, {120, 70}, {14, -10}, screen,
            [] { engine::SceneManager::LoadScene("Home"); });
  Label(*canvas, "Title", "Replays", kTop, {400, 70}, {0, -10}, 40)->bold = true;

  GameObject* rows = MakeRect(*canvas, "Rows", kTopLeft, {1250, 6 * 58.0f}, {14, -92});
  for (int i = 0; i < ReplaysScreen::ROWS; ++i) {
    GameObject* row = Panel(*rows, "Row" + std::to_string(i), kTopLeft, {1250, 52}, {0, -58.0f * i}, kRow);
    ReplaysScreen::Row r;
    r.root = row;
    r.text = MakeText(*row, "Text", "", {0, 0.5f}, {880, 48}, {10, 0}, 18, engine::TextAnchor::MiddleLeft);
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
                         {1000, 40}, {0, -120}, 22);

  KeyButton(*canvas, "Previous", "Previous", kTopLeft, {150, 48}, {14, -448}, screen,
            [screen] { screen->PreviousPage(); });
  screen->_page = MakeText(*canvas, "Page", "", kTopLeft, {200, 48}, {174, -448}, 18);
  KeyButton(*canvas, "Next", "Next", kTopLeft, {150, 48}, {384, -448}, screen, [screen] { screen->NextPage(); });
  screen->_status = MakeText(*canvas, "Status", "", kTopLeft, {1250, 30}, {14, -500}, 18, engine::TextAnchor::MiddleLeft);

  GameObject* chart = MakeRect(*canvas, "Chart", kBottom, {1250, 170}, {0, 12});
  screen->_chart = chart->AddComponent<ValueChart>();
  chart->SetActive(false);
}

}  // namespace content
