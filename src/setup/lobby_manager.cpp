#include "setup/lobby_manager.h"

#include <algorithm>
#include <charconv>

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "game/base_unit.h"
#include "game/stat.h"
#include "game/unit_limits.h"
#include "match/match_info.h"
#include "messaging/android_tool.h"
#include "progress/game_data.h"
#include "progress/initializer.h"
#include "setup/army_memory.h"
#include "setup/deployment_view.h"
#include "setup/placement_view.h"
#include "setup/user_stages.h"
#include "setup/still_figure.h"
#include "setup/ui_text.h"
#include "view/uid_extensions.h"
#include "view/util.h"

namespace {

int32_t Price(game::UID uid) {
  const game::Props* props = game::Stat::Get(uid);
  return props != nullptr ? props->_coin : 0;
}

bool InArea(const glm::vec3& p) {
  return !(p.z > LobbyManager::MAX_Z || p.z < LobbyManager::MIN_Z || p.x > LobbyManager::MAX_X ||
           p.x < LobbyManager::MIN_X);
}

// Accepts a whole decimal number and nothing else: "12a" and an empty text fail. out may still
// have been written then, with 12 in the first case.
bool ParseInt(std::string_view text, int32_t& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// A preset: the nation index, then the army as the remembered armies are
// stored, after a ';'. Nothing of it is trusted: an entry that names a kind
// the player cannot deploy or a point outside the player's half, an empty
// entry (a trailing ';' too) or no unit at all makes the whole preset
// unreadable.
bool ParsePreset(std::string_view text, int& nation, std::vector<UnitInfo>& units) {
  const size_t bar = text.find(';');
  int32_t n = 0;
  if (bar == std::string_view::npos || !ParseInt(text.substr(0, bar), n) || (n != 0 && n != 1)) return false;
  nation = n;
  const std::string_view army = text.substr(bar + 1);
  std::string reason;
  if (army.empty() || army.back() == ';') return false;
  return setup::ParseArmy(army, stage::MIN_Y, stage::MAX_Y, units, reason) && !units.empty();
}

}  // namespace

bool LobbyManager::LevelUnlocked() { return GameData::GetLastLevel() >= GameData::GetCurrentLevel(); }

void LobbyManager::SetAdMovie(bool value) {
  if (_adMovieFlag) return;
  _adMovieFlag = value;
  if (ILobbyView* ui = SceneView<ILobbyView>::Current()) ui->UpdateMoney(_curUsed);
}

void LobbyManager::Awake() {
  Initializer::Awake();
  const bool initialised = Initializer::TryInit();
  _curUsed = 0;
  _myUnitInfoObj.clear();
  history_.clear();
  level_ = GameData::GetCurrentLevel();
  if (!initialised) {
    loadError_ = "The game data could not be loaded.";
    return;
  }
  ready_ = GetLevel(level_);
}

void LobbyManager::Start() {
  Util::DrawDownGrid(2, 2);
  if (ready_) FrameOpponent();
}

bool LobbyManager::GetLevel(int level) {
  // The player's own stage of this number stands in front of the shipped one.
  std::vector<uint8_t> bytes;
  std::string path;
  bool own = false;
  if (!setup::UserStages::Read(level, bytes, path, own, loadError_)) {
    engine::Debug::LogError(">>>>> cannot load level " + std::to_string(level) + ": " + loadError_);
    return false;
  }
  try {
    _stageData = stage::LoadStage(bytes);
  } catch (const stage::FormatError& e) {
    loadError_ = (own ? "Your stage " : "Stage ") + path + ": " + e.what();
    engine::Debug::LogError(">>>>> cannot load level " + std::to_string(level) + ": " + loadError_);
    return false;
  }
  _maxCoin = _stageData.salary;
  _oppNation = static_cast<game::NATION>(_stageData.nation);
  for (const stage::UnitInfo& unit : _stageData.unitInfos) {
    AddOppUnit(static_cast<game::UID>(unit.uid), Util::ToVector3(d2::Vector(-unit.x, -unit.y), 0));
  }
  loadError_.clear();
  return true;
}

void LobbyManager::FrameOpponent() const {
  // The whole-field view reaches just past the opponent's last rank: the
  // empty far end of the top half would only make the formation smaller.
  float farthest = 0;
  for (const stage::UnitInfo& unit : _stageData.unitInfos) farthest = std::max(farthest, Util::ToFloat(-unit.y));
  if (engine::Camera* camera = engine::Camera::main()) {
    if (auto* framing = camera->GetComponent<DeploymentView>()) {
      framing->fieldMaxZ = std::clamp(farthest + 8.0f, 16.0f, MAX_Z_UP + 1.0f);
      framing->Frame();
    }
  }
}

// The figure is kept in no list and gets no pick box here, so taps, undo and ClearAll do not reach
// it.
void LobbyManager::AddOppUnit(game::UID uid, const glm::vec3& p) {
  setup::MakeStillFigure(uid, p, Util::ToQuaternion(game::BaseUnit::GetRotationBySide(game::SIDE::UP)));
}

bool LobbyManager::CanPlace() const { return ready_ && LevelUnlocked(); }

void LobbyManager::AddUnit(const glm::vec3& p) {
  if (!CanPlace()) return;
  if (!InArea(p)) return;
  ILobbyView* ui = SceneView<ILobbyView>::Current();
  const game::UID uid = ui != nullptr ? ui->Selected() : game::UID::None;
  if (uid == game::UID::None) return;
  for (size_t i = 0; i < _myUnitInfoObj.size(); ++i) {
    if (_myUnitInfoObj[i].CheckInRect(p)) {
      RemoveAt(i, true);
      return;
    }
  }
  if (_curUsed + Price(uid) > _maxCoin) {
    ui->ShowPopupMessage(setup::Tr("Not enough money"));
    return;
  }
  if (_myUnitInfoObj.size() >= static_cast<size_t>(game::MAX_UNITS_PER_SIDE)) {
    ui->ShowPopupMessage(setup::Tr("This side is full."));
    return;
  }
  if (PlaceFigure(uid, p, _myUnitInfoObj.size())) history_.push_back({true, uid, p, _myUnitInfoObj.size() - 1});
}

bool LobbyManager::RemoveUnit(const glm::vec3& p) {
  if (!CanPlace()) return false;
  for (size_t i = 0; i < _myUnitInfoObj.size(); ++i) {
    if (_myUnitInfoObj[i].CheckInRect(p)) {
      RemoveAt(i, true);
      return true;
    }
  }
  return false;
}

// Makes no price test: AddUnit and LoadPreset do so beforehand, and Undo only puts back a unit
// that had been paid for. A kind that is not deployable or has no balance entry is refused before
// a figure is made.
bool LobbyManager::PlaceFigure(game::UID uid, const glm::vec3& p, size_t index) {
  const game::Props* props = game::Stat::Get(uid);
  if (props == nullptr || !UIDExtensions::Check(uid)) return false;
  engine::GameObject* figure =
      setup::MakeStillFigure(uid, p, Util::ToQuaternion(game::BaseUnit::GetRotationBySide(game::SIDE::DOWN)));
  setup::AddPickBox(*figure, props->_type);
  _myUnitInfoObj.insert(_myUnitInfoObj.begin() + static_cast<std::ptrdiff_t>(index),
                        UnitInfoObj(uid, Util::ToD2Vector(p), figure));
  UpdateMoney();
  return true;
}

void LobbyManager::RemoveAt(size_t index, bool record) {
  UnitInfoObj& entry = _myUnitInfoObj[index];
  if (record) history_.push_back({false, entry.uid, Util::ToVector3(entry.pos, 0), index});
  engine::GameObject::Destroy(entry.obj.Get());
  _myUnitInfoObj.erase(_myUnitInfoObj.begin() + static_cast<std::ptrdiff_t>(index));
  UpdateMoney();
}

bool LobbyManager::Undo() {
  if (history_.empty() || !CanPlace()) return false;
  const Step step = history_.back();
  history_.pop_back();
  if (step.placed) {
    if (step.index < _myUnitInfoObj.size()) RemoveAt(step.index, false);
  } else {
    // The old index matters because earlier steps name units by index; min keeps the insertion
    // within the list.
    PlaceFigure(step.uid, step.pos, std::min(step.index, _myUnitInfoObj.size()));
  }
  return true;
}

void LobbyManager::UpdateMoney() {
  int32_t used = 0;
  for (const UnitInfoObj& entry : _myUnitInfoObj) used += Price(entry.uid);
  _curUsed = used;
  if (ILobbyView* ui = SceneView<ILobbyView>::Current()) ui->UpdateMoney(_curUsed);
  RememberArmy();
}

std::string LobbyManager::LastArmyKey() const { return std::string(LAST_ARMY_KEY) + std::to_string(level_); }

void LobbyManager::RememberArmy() {
  if (!ready_ || !restored_ || restoring_) return;
  if (_myUnitInfoObj.empty()) {
    if (engine::Settings::HasKey(LastArmyKey())) engine::Settings::DeleteKey(LastArmyKey());
    return;
  }
  engine::Settings::SetString(LastArmyKey(), std::to_string(nation_) + "|" + setup::FormatArmy(GetMyUnitInfos()));
}

void LobbyManager::DropStoredArmy(const std::string& reason) {
  engine::Debug::LogWarning(">>>>> remembered army of level " + std::to_string(level_) + " dropped: " + reason);
  engine::Settings::DeleteKey(LastArmyKey());
}

void LobbyManager::RestoreArmy() {
  restored_ = true;
  if (!engine::Settings::HasKey(LastArmyKey())) return;
  const std::string text = engine::Settings::GetString(LastArmyKey());
  const size_t bar = text.find('|');
  int32_t nation = -1;
  std::vector<UnitInfo> units;
  std::string reason;
  if (bar == std::string::npos || !ParseInt(std::string_view(text).substr(0, bar), nation) || (nation != 0 && nation != 1)) {
    DropStoredArmy("its nation does not read");
    return;
  }
  if (!setup::ParseArmy(std::string_view(text).substr(bar + 1), stage::MIN_Y, stage::MAX_Y, units, reason)) {
    DropStoredArmy(reason);
    return;
  }
  int32_t cost = 0;
  for (const UnitInfo& unit : units) cost += Price(unit.uid);
  if (cost > _maxCoin) {
    DropStoredArmy("it costs " + std::to_string(cost) + ", more than the level's " + std::to_string(_maxCoin));
    return;
  }
  if (units.size() > static_cast<size_t>(game::MAX_UNITS_PER_SIDE)) {
    DropStoredArmy("it holds more units than a side may field");
    return;
  }
  restoring_ = true;
  nation_ = nation;
  if (ILobbyView* ui = SceneView<ILobbyView>::Current()) ui->ShowNation(nation);
  ClearAll();
  for (const UnitInfo& unit : units) PlaceFigure(unit.uid, Util::ToVector3(unit.pos, 0), _myUnitInfoObj.size());
  restoring_ = false;
  history_.clear();
}

void LobbyManager::Update() {
  // A locked level keeps its army until it is unlocked, then it stands.
  if (!restored_ && CanPlace()) RestoreArmy();
}

void LobbyManager::ClearAll() {
  for (UnitInfoObj& entry : _myUnitInfoObj) engine::GameObject::Destroy(entry.obj.Get());
  _myUnitInfoObj.clear();
  history_.clear();
  UpdateMoney();
}

std::vector<UnitInfo> LobbyManager::GetMyUnitInfos() const {
  std::vector<UnitInfo> list;
  list.reserve(_myUnitInfoObj.size());
  for (const UnitInfoObj& entry : _myUnitInfoObj) list.emplace_back(entry.uid, entry.pos);
  return list;
}

// Not mirrored, unlike the figures on the field: the match is given the army as its own side sees
// it.
std::vector<UnitInfo> LobbyManager::GetOpponentUnitInfos() const {
  std::vector<UnitInfo> list;
  list.reserve(_stageData.unitInfos.size());
  for (const stage::UnitInfo& unit : _stageData.unitInfos) {
    list.emplace_back(static_cast<game::UID>(unit.uid), d2::Vector(unit.x, unit.y));
  }
  return list;
}

void LobbyManager::StartPvE(game::NATION myNation) {
  if (!ready_) return;
  MatchInfo::Down().Init(PLAYER_MODE::AI, 0, "name1", 10, myNation, GetMyUnitInfos());
  MatchInfo::Up().Init(PLAYER_MODE::AI, 1, "name2", 10, _oppNation, GetOpponentUnitInfos());
  MatchInfo::Setting(GAME_MODE::LEVEL, game::SIDE::DOWN);
  // Includes the coins gained in this scene, since SucceedAddCoin raises _maxCoin.
  MatchInfo::_salary = _maxCoin;
  engine::SceneManager::LoadScene("Game");
}

void LobbyManager::AddCoin() {
  AndroidTool::single()->CallAdEvent(AndroidToolEnum::AddCoin,
                                     AndroidTool::AdCallBack::Bind<&LobbyManager::SucceedAddCoin>(this));
}

void LobbyManager::SucceedAddCoin() {
  int32_t shown = 0;
  if (engine::Text* text = coin.Get()) {
    // A failed parse may have left leading digits in shown, so it is reset.
    if (!ParseInt(text->text, shown)) shown = 0;
  }
  // A label of "150" becomes 170, and the spending limit grows by the same 20.
  num = shown + 20;
  if (engine::Text* text = coin.Get()) text->text = std::to_string(num);
  _maxCoin += 20;
}

std::string LobbyManager::PresetKey() const { return std::string(PRESET_KEY) + std::to_string(level_); }

bool LobbyManager::SavePreset(int nationIndex) {
  if (!ready_ || _myUnitInfoObj.empty()) return false;
  const std::string nation = nationIndex == 1 ? "1" : "0";
  engine::Settings::SetString(PresetKey(), nation + ";" + setup::FormatArmy(GetMyUnitInfos()));
  return true;
}

bool LobbyManager::HasPreset() const { return engine::Settings::HasKey(PresetKey()); }

bool LobbyManager::PresetNation(int& nationIndex) const {
  std::vector<UnitInfo> units;
  return HasPreset() && ParsePreset(engine::Settings::GetString(PresetKey()), nationIndex, units);
}

int LobbyManager::LoadPreset(int* stored) {
  int nation = 0;
  std::vector<UnitInfo> units;
  // All tests come before ClearAll, so a result of -1 leaves the present army standing.
  if (!CanPlace() || !HasPreset() || !ParsePreset(engine::Settings::GetString(PresetKey()), nation, units)) {
    return -1;
  }
  ClearAll();
  if (stored != nullptr) *stored = static_cast<int>(units.size());
  int placed = 0;
  for (const UnitInfo& unit : units) {
    // A unit that is too dear is skipped and the loop goes on, so cheaper ones after it may still
    // fit: with a limit of 50 and prices 30, 40, 20 the first and third are placed, giving 2 while
    // stored is 3. PlaceFigure brings _curUsed up to date for the next test.
    if (_curUsed + Price(unit.uid) > _maxCoin) continue;
    if (PlaceFigure(unit.uid, Util::ToVector3(unit.pos, 0), _myUnitInfoObj.size())) ++placed;
  }
  return placed;
}
