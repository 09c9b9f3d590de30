#include "match/win_popup.h"

#include "match/value_chart.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "match/game_manager.h"
#include "match/game_ui.h"
#include "match/gem_table.h"
#include "match/match_info.h"
#include "match/replay_library.h"
#include "match/side_names.h"
#include "match/star_rating.h"
#include "game/stat.h"
#include "progress/game_data.h"
#include "progress/lang.h"
#include "messaging/native_host.h"

namespace {

// Every length of a laid-out widget tree times k: positions, sizes and font
// sizes, so the tree is drawn k times as large and otherwise as it was.
void ScaleLayout(engine::Transform& t, float k) {
  if (auto* rect = t.gameObject().GetComponent<engine::RectTransform>()) {
    rect->anchoredPosition *= k;
    rect->sizeDelta *= k;
  }
  if (auto* text = t.gameObject().GetComponent<engine::Text>()) {
    text->fontSize *= k;
    text->minFontSize *= k;
  }
  for (engine::Transform* child : t.children()) ScaleLayout(*child, k);
}

engine::GameObject* Child(const engine::Component& owner, const char* path) {
  engine::Transform* t = owner.transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

engine::Text* ChildText(const engine::Component& owner, const char* path) {
  engine::GameObject* object = Child(owner, path);
  return object ? object->GetComponent<engine::Text>() : nullptr;
}

std::string Localized(const std::string& key) { return Lang::Has(key) ? Lang::Get(key) : key; }

// Start() and EndAdMovie() both take the base amount from here, so the figure is computed the same
// way before and after the video. Without a manager the side counts as NONE.
int32_t LevelWin() {
  GameManager* manager = GameManager::Instance();
  return GemTable::GetLevelWin(manager ? manager->WinSide() : game::SIDE::NONE, GameData::GetCurrentLevel());
}

int32_t LevelWinAds() {
  GameManager* manager = GameManager::Instance();
  return GemTable::GetLevelWinAds(manager ? manager->WinSide() : game::SIDE::NONE, GameData::GetCurrentLevel());
}

// The stars of the level match just ended (0 unless the player won).
int32_t LevelStars() {
  GameManager* manager = GameManager::Instance();
  if (!manager) return 0;
  StarInput in;
  in.won = manager->WinSide() == game::SIDE::DOWN;
  in.salary = MatchInfo::_salary;
  for (const UnitInfo& u : MatchInfo::Down()._unitInfos) {
    // A kind without props adds nothing to the cost.
    if (const game::Props* props = game::Stat::Get(u.uid)) in.armyCost += props->_coin;
  }
  const KindStats down = manager->stats().Total(game::SIDE::DOWN);
  in.deployed = down.deployed;
  // Survivors are derived from the losses, not counted on the field: 10 deployed and 4 lost gives
  // 6.
  in.survivors = down.deployed - down.lost;
  return StarRating(in);
}

// Falls back to the plain kind name when the language table returns an empty text for its "UNIT_"
// key.
std::string KindName(game::UID uid) {
  const std::string name = game::ToString(uid);
  const std::string shown = Lang::Get("UNIT_" + name);
  return shown.empty() ? name : shown;
}

// Column x offsets and widths of one army's half of the table, canvas units
// from the half's left edge. The two armies stand side by side, so each
// row holds one kind and the rows stay tall enough to read.
constexpr std::array<float, 5> kColumnX = {0, 150, 220, 270, 320};
constexpr std::array<float, 5> kColumnW = {145, 70, 50, 50, 70};
constexpr float kHalfWidth = 410;

// Rows are 22 canvas units high and shrink, so that a battle of many kinds
// still fits the table's rectangle; their text keeps its size and is fitted
// down to what a shorter row holds.
struct RowLayout {
  float height = 22;
  float fontSize = 15;
  float minFontSize = 9;
};

RowLayout LayoutFor(const engine::GameObject& table, int rows, float fontSize) {
  RowLayout layout;
  layout.fontSize = fontSize;
  const auto* rect = table.GetComponent<engine::RectTransform>();
  if (rect != nullptr && rows > 0 && rect->sizeDelta.y > 0) {
    layout.height = std::min(layout.height, rect->sizeDelta.y / static_cast<float>(rows));
  }
  const float fits = std::clamp(std::floor(layout.height * 0.75f), 8.0f, fontSize);
  layout.minFontSize = std::min(fits, fontSize * engine::Text::kDefaultMinFontShare);
  return layout;
}

// Cells are made in the order rows are added (index), and stand in row
// `row` of half `half` (0: the left army's, 1: the right's).
void AddRow(engine::GameObject& table, const RowLayout& layout, int index, int half, int row,
            const std::array<std::string, 5>& cells, const engine::Color& color, bool bold) {
  // A table filled before (a language change since) keeps its cells and
  // gets their texts again.
  const std::vector<engine::Transform*>& existing = table.transform().children();
  const size_t first = static_cast<size_t>(index) * cells.size();
  if (existing.size() >= first + cells.size()) {
    for (size_t c = 0; c < cells.size(); ++c) {
      if (auto* text = existing[first + c]->gameObject().GetComponent<engine::Text>()) text->text = cells[c];
    }
    return;
  }
  const float kRowHeight = layout.height;
  for (size_t c = 0; c < cells.size(); ++c) {
    engine::GameObject* cell = engine::GameObject::Create("Cell", &table.transform());
    auto* rect = cell->AddComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0, 1};
    rect->pivot = {0, 1};
    rect->sizeDelta = {kColumnW[c], kRowHeight};
    rect->anchoredPosition = {half * kHalfWidth + kColumnX[c], -row * kRowHeight};
    auto* text = cell->AddComponent<engine::Text>();
    text->text = cells[c];
    text->fontSize = layout.fontSize;
    text->minFontSize = layout.minFontSize;
    text->bold = bold;
    text->wrap = false;
    text->fit = true;
    text->maxLines = 1;
    text->color = color;
    text->alignment = c == 0 ? engine::TextAnchor::MiddleLeft : engine::TextAnchor::MiddleRight;
  }
}

}  // namespace

std::string WinPopup::ResultLine() {
  GameManager* manager = GameManager::Instance();
  const game::SIDE winner = manager ? manager->WinSide() : game::SIDE::NONE;
  const bool timed = manager && manager->outcome();
  const std::string seconds = timed ? std::to_string(BattleSeconds(manager->outcome()->frame)) : "";
  const char* key = nullptr;
  switch (MatchInfo::_gameMode) {
    case GAME_MODE::LEVEL:
      if (winner == game::SIDE::DOWN) key = timed ? "Level {0}: victory after {1} s" : "Level {0}: victory";
      else if (winner == game::SIDE::UP) key = timed ? "Level {0}: defeat after {1} s" : "Level {0}: defeat";
      else key = timed ? "Level {0}: draw after {1} s" : "Level {0}: draw";
      return Lang::Format(key, {std::to_string(GameData::GetCurrentLevel()), seconds});
    default:
      // The title above already names the winner (sides::WinsKey).
      return timed ? Lang::Format("After {0} s", {seconds}) : std::string();
  }
}

void WinPopup::Start() {
  GameUI* ui = GameUI::Instance();
  if (ui) ui->SetAdMovie(false);
  engine::GameObject* reward = Child(*this, "RewardInfo");
  engine::GameObject* ad = Child(*this, "AdInfo");
  engine::GameObject* starGems = Child(*this, "StarGems");
  const bool videos = NativePlayer::HasAdProvider();
  if (MatchInfo::_gameMode == GAME_MODE::LEVEL) {
    if (reward) reward->SetActive(true);
    // No button offers a video the host cannot play.
    if (ad) ad->SetActive(videos);
    const int32_t gems = LevelWin();
    if (engine::Text* gem = ChildText(*this, "RewardInfo/Gem")) gem->text = std::to_string(gems);
    GameData::AddGem(gems);
    // The store keeps each level's best rating.
    const int32_t level = GameData::GetCurrentLevel();
    const int32_t stars = LevelStars();
    if (stars > GameData::GetRating(level)) GameData::SetRating(level, stars);
    if (engine::Text* text = ChildText(*this, "Stars")) text->text = stars > 0 ? GameData::RatingText(stars) : "";
    // Without videos the stars pay instead, each once.
    _starGems = videos ? 0 : GameData::PayNewStars(level, stars, GemTable::STAR_GEM);
    if (starGems) starGems->SetActive(_starGems > 0);
  } else {
    if (reward) reward->SetActive(false);
    if (ad) ad->SetActive(false);
    if (starGems) starGems->SetActive(false);
    if (engine::GameObject* stars = Child(*this, "Stars")) stars->SetActive(false);
  }
  ShowButtons();
  if (ui) ui->SetWinPopup(&gameObject(), this);
  FillTexts();
  FillStats();
  FillChart();
  FitUpright();
}

void WinPopup::FillTexts() {
  GameUI* ui = GameUI::Instance();
  engine::Text* title = ChildText(*this, "Title");
  engine::Text* end = ui ? ui->_endMessage.Get() : nullptr;
  if (title && end && !end->text.empty()) title->text = end->text;
  if (engine::Text* subtitle = ChildText(*this, "Subtitle")) subtitle->text = ResultLine();
  // A replay chosen on the Replays screen goes back there, and says so.
  const GameManager* manager = GameManager::Instance();
  if (manager && manager->replay && !manager->backScene.empty()) {
    if (engine::Text* home = ChildText(*this, "Buttons/Home/Text")) home->text = Localized(manager->backScene);
  }
  if (engine::Text* text = ChildText(*this, "StarGems")) {
    text->text = _starGems > 0 ? Localized("Gems for new stars") + ": +" + std::to_string(_starGems) : "";
  }
}

void WinPopup::Relocalize() {
  FillTexts();
  FillStats();
  FillChart();
}

void WinPopup::FitUpright() {
  // On an upright window the popup takes nearly the width (and at most most
  // of the height), whatever the canvas's own units there: a landscape
  // layout fitted to the width would leave it a third of the screen with
  // text too small to read on a phone, and a canvas laid out for upright
  // windows is narrower than the popup.
  if (engine::Screen::height() <= engine::Screen::width()) return;
  auto* rect = GetComponent<engine::RectTransform>();
  engine::Canvas* canvas = engine::Canvas::Of(gameObject());
  if (!rect || !canvas || rect->sizeDelta.x <= 0 || rect->sizeDelta.y <= 0) return;
  const engine::Rect room = canvas->canvasRect();
  const float k = std::min(room.width * 0.96f / rect->sizeDelta.x, room.height * 0.8f / rect->sizeDelta.y);
  if (k != 1) ScaleLayout(transform(), k);
}

void WinPopup::FillChart() {
  engine::GameObject* object = Child(*this, "Chart");
  ValueChart* chart = object ? object->GetComponent<ValueChart>() : nullptr;
  GameManager* manager = GameManager::Instance();
  if (!chart || !manager) return;
  const bool level = MatchInfo::_gameMode == GAME_MODE::LEVEL;
  chart->Show(manager->watch().Series(), Localized(level ? "Your army" : "The lower army"),
              Localized(level ? "The opponent" : "The upper army"));
}

std::vector<std::string> WinPopup::ButtonsFor(GAME_MODE mode, bool won) {
  switch (mode) {
    case GAME_MODE::LEVEL:
      if (!won) return {"Lobby", "Home", "Retry", "Save"};
      return {"Lobby", "Home", "Retry", "Next", "Save"};
    case GAME_MODE::CUSTOM:
      return {"Again", "Edit", "Home", "Save"};
    default:
      // A replay has no lobby to go back to and no level to move on to.
      return {"Home", "Save"};
  }
}

void WinPopup::ShowButtons() {
  engine::GameObject* row = Child(*this, "Buttons");
  if (!row) return;
  GameManager* manager = GameManager::Instance();
  const bool won = manager && manager->WinSide() == game::SIDE::DOWN;
  const std::vector<std::string> shown = ButtonsFor(MatchInfo::_gameMode, won);
  std::vector<engine::RectTransform*> placed;
  for (engine::Transform* child : row->transform().children()) {
    engine::GameObject& button = child->gameObject();
    const bool show = std::find(shown.begin(), shown.end(), button.name()) != shown.end();
    button.SetActive(show);
    if (!show) continue;
    if (auto* rect = button.GetComponent<engine::RectTransform>()) placed.push_back(rect);
  }

  // The buttons shown, in the template's order, centred on the row.
  constexpr float kPitch = 160;
  const float first = -kPitch * static_cast<float>(placed.size() - 1) / 2;
  for (size_t i = 0; i < placed.size(); ++i) placed[i]->anchoredPosition.x = first + kPitch * static_cast<float>(i);
}

void WinPopup::EndAdMovie() {
  if (engine::GameObject* button = Child(*this, "AdInfo/AdMovieButton")) {
    if (auto* b = button->GetComponent<engine::Button>()) b->interactable = false;
  }
  if (engine::Text* text = ChildText(*this, "AdInfo/AdMovieButton/Gem")) text->text = Lang::Text("Done");
  if (engine::Text* gem = ChildText(*this, "RewardInfo/Gem")) {
    gem->text = std::to_string(LevelWin()) + " + " + std::to_string(LevelWinAds());
  }
}

void WinPopup::ShowSaveStatus(const std::string& text) {
  if (engine::Text* status = ChildText(*this, "SaveStatus")) status->text = text;
}

void WinPopup::FillStats() {
  engine::GameObject* table = Child(*this, "Stats");
  GameManager* manager = GameManager::Instance();
  if (!table || !manager) return;
  const BattleStats& stats = manager->stats();
  int kinds = 0;
  for (game::SIDE side : {game::SIDE::DOWN, game::SIDE::UP}) {
    kinds = std::max(kinds, static_cast<int>(stats.Kinds(side).size()));
  }
  // A head row and a total row above each army's kinds.
  const RowLayout layout = LayoutFor(*table, 2 + kinds, tableFontSize);
  const struct {
    game::SIDE side;
    const char* title;
    engine::Color color;
  } rowsBySide[] = {{game::SIDE::DOWN, sides::Name(MatchInfo::_gameMode, game::SIDE::DOWN), tableDownColor},
                    {game::SIDE::UP, sides::Name(MatchInfo::_gameMode, game::SIDE::UP), tableUpColor}};
  int index = 0;
  for (int half = 0; half < 2; ++half) {
    const auto& s = rowsBySide[half];
    int row = 0;
    AddRow(*table, layout, index++, half, row++,
           {"", Lang::Text("Deployed"), Lang::Text("Lost"), Lang::Text("Kills"), Lang::Text("Damage")}, tableHeadColor, true);
    const KindStats total = stats.Total(s.side);
    AddRow(*table, layout, index++, half, row++,
           {Lang::Text(s.title), std::to_string(total.deployed), std::to_string(total.lost), std::to_string(total.kills),
            std::to_string(total.damage)},
           s.color, true);
    for (game::UID uid : stats.Kinds(s.side)) {
      const KindStats& k = stats.Get(s.side, uid);
      AddRow(*table, layout, index++, half, row++,
             {"  " + KindName(uid), std::to_string(k.deployed), std::to_string(k.lost), std::to_string(k.kills),
              std::to_string(k.damage)},
             tableCellColor, false);
    }
  }
}
