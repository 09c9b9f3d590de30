#include "setup/custom_manager.h"

#include <optional>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "game/base_unit.h"
#include "game/stat.h"
#include "game/unit_limits.h"
#include "match/match_info.h"
#include "progress/initializer.h"
#include "setup/army_memory.h"
#include "setup/placement_view.h"
#include "setup/stage_file.h"
#include "setup/still_figure.h"
#include "setup/ui_text.h"
#include "view/uid_extensions.h"
#include "view/util.h"

namespace {

// A function-local static outlives the scene that fills it, which lets one scene leave an army for
// the next.
std::optional<std::vector<UnitInfo>>& PendingUpArmy() {
  static std::optional<std::vector<UnitInfo>> pending;
  return pending;
}

int32_t Price(game::UID uid) {
  const game::Props* props = game::Stat::Get(uid);
  return props != nullptr ? props->_coin : 0;
}

// The edges count as inside: z = 40 is accepted, 40.1 is not.
bool InField(const glm::vec3& p) {
  return !(p.z > CustomManager::MAX_Z || p.z < CustomManager::MIN_Z || p.x > CustomManager::MAX_X ||
           p.x < CustomManager::MIN_X);
}

game::SIDE SideOf(const glm::vec3& p) { return p.z <= 0 ? game::SIDE::DOWN : game::SIDE::UP; }

int32_t Total(const std::vector<UnitInfoObj>& list) {
  int32_t sum = 0;
  for (const UnitInfoObj& entry : list) sum += Price(entry.uid);
  return sum;
}

}  // namespace

void CustomManager::HandOverUpArmy(std::vector<UnitInfo> units) { PendingUpArmy() = std::move(units); }

bool CustomManager::HasHandOver() { return PendingUpArmy().has_value(); }

void CustomManager::Awake() {
  Initializer::Awake();
  ready_ = Initializer::TryInit();
  _downUnitInfoObj.clear();
  _upUnitInfoObj.clear();
  history_.clear();
}

void CustomManager::Start() {
  Util::DrawDownGrid(2, 2);
  Util::DrawUpGrid(2, 2);
  std::optional<std::vector<UnitInfo>> pending = std::move(PendingUpArmy());
  PendingUpArmy().reset();
  if (!ready_ || !pending) return;
  // A handed-in army takes the place of the remembered ones.
  restored_ = true;
  for (const UnitInfo& unit : *pending) {
    PlaceFigure(game::SIDE::UP, unit.uid, Util::ToVector3(d2::Vector(-unit.pos._x, -unit.pos._y), 0),
                _upUnitInfoObj.size());
  }
}

void CustomManager::StandUpArmy(const std::vector<UnitInfo>& units) {
  if (!ready_) return;
  ClearUp();
  for (const UnitInfo& unit : units) {
    PlaceFigure(game::SIDE::UP, unit.uid, Util::ToVector3(d2::Vector(-unit.pos._x, -unit.pos._y), 0),
                _upUnitInfoObj.size());
  }
  history_.clear();
  UpdateMoney();
  RememberArmies();
}

void CustomManager::Update() {
  if (!restored_) RestoreArmies();
}

void CustomManager::RememberArmies() {
  if (!ready_ || !restored_ || restoring_) return;
  if (_downUnitInfoObj.empty() && _upUnitInfoObj.empty()) {
    if (engine::Settings::HasKey(LAST_ARMY_KEY)) engine::Settings::DeleteKey(LAST_ARMY_KEY);
    return;
  }
  engine::Settings::SetString(LAST_ARMY_KEY, setup::FormatArmy(GetUnitInfos(_downUnitInfoObj, game::SIDE::DOWN)) + "|" +
                                                 setup::FormatArmy(GetUnitInfos(_upUnitInfoObj, game::SIDE::DOWN)));
}

void CustomManager::RestoreArmies() {
  restored_ = true;
  if (!ready_ || !engine::Settings::HasKey(LAST_ARMY_KEY)) return;
  const std::string text = engine::Settings::GetString(LAST_ARMY_KEY);
  const size_t bar = text.find('|');
  std::vector<UnitInfo> down, up;
  std::string reason;
  // The upper army lies above the centre line (a point on it is the lower army's).
  if (bar == std::string::npos) {
    reason = "it has no '|' between the armies";
  } else if (setup::ParseArmy(std::string_view(text).substr(0, bar), stage::MIN_Y, stage::MAX_Y, down, reason) &&
             setup::ParseArmy(std::string_view(text).substr(bar + 1), 1, -stage::MIN_Y, up, reason) &&
             (down.size() > static_cast<size_t>(game::MAX_UNITS_PER_SIDE) ||
              up.size() > static_cast<size_t>(game::MAX_UNITS_PER_SIDE))) {
    reason = "it holds more units than a side may field";
  }
  if (!reason.empty()) {
    engine::Debug::LogWarning(">>>>> remembered custom armies dropped: " + reason);
    engine::Settings::DeleteKey(LAST_ARMY_KEY);
    return;
  }
  restoring_ = true;
  for (const UnitInfo& unit : down) PlaceFigure(game::SIDE::DOWN, unit.uid, Util::ToVector3(unit.pos, 0), _downUnitInfoObj.size());
  for (const UnitInfo& unit : up) PlaceFigure(game::SIDE::UP, unit.uid, Util::ToVector3(unit.pos, 0), _upUnitInfoObj.size());
  restoring_ = false;
  history_.clear();
}

void CustomManager::AddUnit(const glm::vec3& p) {
  if (!ready_ || !InField(p)) return;
  const ICustomView* ui = SceneView<ICustomView>::Current();
  const game::UID uid = ui != nullptr ? ui->Selected() : game::UID::None;
  if (uid == game::UID::None) return;
  const game::SIDE side = SideOf(p);
  std::vector<UnitInfoObj>& list = List(side);
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].CheckInRect(p)) {
      RemoveAt(side, i, true);
      return;
    }
  }
  if (list.size() >= static_cast<size_t>(game::MAX_UNITS_PER_SIDE)) {
    if (ICustomView* screen = SceneView<ICustomView>::Current()) screen->ShowPopupMessage(setup::Tr("This side is full."));
    return;
  }
  if (PlaceFigure(side, uid, p, list.size())) history_.push_back({true, side, uid, p, list.size() - 1});
}

bool CustomManager::RemoveUnit(const glm::vec3& p) {
  if (!ready_ || !InField(p)) return false;
  const game::SIDE side = SideOf(p);
  std::vector<UnitInfoObj>& list = List(side);
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].CheckInRect(p)) {
      RemoveAt(side, i, true);
      return true;
    }
  }
  return false;
}

bool CustomManager::PlaceFigure(game::SIDE side, game::UID uid, const glm::vec3& p, size_t index) {
  const game::Props* props = game::Stat::Get(uid);
  if (props == nullptr || !UIDExtensions::Check(uid)) return false;
  engine::GameObject* figure =
      setup::MakeStillFigure(uid, p, Util::ToQuaternion(game::BaseUnit::GetRotationBySide(side)));
  setup::AddPickBox(*figure, props->_type);
  std::vector<UnitInfoObj>& list = List(side);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), UnitInfoObj(uid, Util::ToD2Vector(p), figure));
  UpdateMoney();
  return true;
}

void CustomManager::RemoveAt(game::SIDE side, size_t index, bool record) {
  std::vector<UnitInfoObj>& list = List(side);
  UnitInfoObj& entry = list[index];
  // entry refers into the list, so its values are recorded and its figure destroyed before erase
  // moves another unit into its place.
  if (record) history_.push_back({false, side, entry.uid, Util::ToVector3(entry.pos, 0), index});
  engine::GameObject::Destroy(entry.obj.Get());
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  UpdateMoney();
}

bool CustomManager::Undo() {
  if (history_.empty() || !ready_) return false;
  const Step step = history_.back();
  history_.pop_back();
  std::vector<UnitInfoObj>& list = List(step.side);
  if (step.placed) {
    if (step.index < list.size()) RemoveAt(step.side, step.index, false);
  } else {
    // Going back to the old index keeps older steps true: if B at 1 is removed from A, B, C, undo
    // puts it at 1 again and C returns to 2, where its own placement step expects it.
    PlaceFigure(step.side, step.uid, step.pos, std::min(step.index, list.size()));
  }
  return true;
}

void CustomManager::UpdateMoney() {
  ICustomView* ui = SceneView<ICustomView>::Current();
  if (ui == nullptr) return;
  ui->UpdateMoney(game::SIDE::DOWN, Total(_downUnitInfoObj));
  ui->UpdateMoney(game::SIDE::UP, Total(_upUnitInfoObj));
  RememberArmies();
}

void CustomManager::Clear(std::vector<UnitInfoObj>& list) {
  for (UnitInfoObj& entry : list) engine::GameObject::Destroy(entry.obj.Get());
  list.clear();
  // Drops the steps of both sides, also when one army is cleared, since indices into an emptied
  // list mean nothing.
  history_.clear();
}

void CustomManager::ClearAll() {
  Clear(_downUnitInfoObj);
  Clear(_upUnitInfoObj);
  UpdateMoney();
}

void CustomManager::ClearDown() {
  Clear(_downUnitInfoObj);
  UpdateMoney();
}

void CustomManager::ClearUp() {
  Clear(_upUnitInfoObj);
  UpdateMoney();
}

int CustomManager::GetUnitCount(game::SIDE side) const {
  return static_cast<int>(side == game::SIDE::DOWN ? _downUnitInfoObj.size() : _upUnitInfoObj.size());
}

std::vector<UnitInfo> CustomManager::GetUnitInfos(const std::vector<UnitInfoObj>& list, game::SIDE side) {
  std::vector<UnitInfo> infos;
  infos.reserve(list.size());
  for (const UnitInfoObj& entry : list) {
    if (side == game::SIDE::DOWN) {
      infos.emplace_back(entry.uid, entry.pos);
    } else {
      // An UP unit at (5, 12) is handed over as (-5, -12).
      infos.emplace_back(entry.uid, d2::Vector(-entry.pos._x, -entry.pos._y));
    }
  }
  return infos;
}

game::NATION CustomManager::NationOf(const std::vector<UnitInfoObj>& list) {
  // Most units decide; on a tie the nation of the first unit placed.
  int usa = 0, ger = 0;
  for (const UnitInfoObj& entry : list) {
    const game::NATION nation = game::NationOf(entry.uid);
    if (nation == game::NATION::USA) ++usa;
    if (nation == game::NATION::GER) ++ger;
  }
  if (usa != ger) return usa > ger ? game::NATION::USA : game::NATION::GER;
  return list.empty() ? game::NATION::NONE : game::NationOf(list.front().uid);
}

void CustomManager::StartPvE() {
  if (!ready_) return;
  // Each side flies the flag of the nation it fields.
  MatchInfo::Down().Init(PLAYER_MODE::AI, 0, "name1", 10, NationOf(_downUnitInfoObj),
                         GetUnitInfos(_downUnitInfoObj, game::SIDE::DOWN));
  MatchInfo::Up().Init(PLAYER_MODE::AI, 1, "name2", 10, NationOf(_upUnitInfoObj),
                       GetUnitInfos(_upUnitInfoObj, game::SIDE::UP));
  MatchInfo::Setting(GAME_MODE::CUSTOM, game::SIDE::DOWN);
  engine::SceneManager::LoadScene("Game");
}
