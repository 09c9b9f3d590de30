#include "setup/test_lobby_manager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "game/base_unit.h"
#include "game/stat.h"
#include "game/unit_limits.h"
#include "progress/initializer.h"
#include "setup/deployment_view.h"
#include "setup/still_figure.h"
#include "setup/test_lobby_ui.h"
#include "setup/ui_text.h"
#include "setup/user_stages.h"
#include "view/uid_extensions.h"
#include "view/util.h"

namespace {

void CheckNumber(int32_t no) {
  if (no < TestLobbyManager::MIN_STAGE || no > TestLobbyManager::MAX_STAGE) {
    throw std::invalid_argument("stage number " + std::to_string(no) + " is not in 1..9999");
  }
}

}  // namespace

std::string TestLobbyManager::StagePath(int32_t no) {
  CheckNumber(no);
  return setup::UserStages::PathOf(no);
}

glm::vec3 TestLobbyManager::Snap(const glm::vec3& pos) {
  const float x = pos.x >= 0 ? std::trunc(pos.x) + 0.5f : std::trunc(pos.x) - 0.5f;
  const float z = std::trunc(pos.z) - 0.5f;
  // A tap on the very edge of the half (x = 26, z = -40) would snap to the
  // centre of a square outside it, which the stage reader refuses: it takes
  // the edge square instead.
  return {std::clamp(x, kMinCentreX, kMaxCentreX), 0, std::clamp(z, kMinCentreZ, kMaxCentreZ)};
}

void TestLobbyManager::Awake() {
  Initializer::Awake();
  ready_ = Initializer::TryInit();
  _unitInfoObjs.clear();
  history_.clear();
}

void TestLobbyManager::Start() { Util::DrawDownGrid(1, 1); }

void TestLobbyManager::Update() {
  const engine::Camera* camera = engine::Camera::main();
  const DeploymentView* view = camera != nullptr ? camera->gameObject().GetComponent<DeploymentView>() : nullptr;
  ShowAsItWillStand(view != nullptr && view->overview());
}

void TestLobbyManager::ShowAsItWillStand(bool show) {
  const std::vector<UnitInfo> army = show ? GetUnitInfos() : std::vector<UnitInfo>{};
  const bool same = army.size() == mirroredArmy_.size() &&
                    std::equal(army.begin(), army.end(), mirroredArmy_.begin(), [](const UnitInfo& a, const UnitInfo& b) {
                      return a.uid == b.uid && a.pos._x == b.pos._x && a.pos._y == b.pos._y;
                    });
  if (same) return;
  for (engine::WeakRef<engine::GameObject>& figure : mirrored_) engine::GameObject::Destroy(figure.Get());
  mirrored_.clear();
  mirroredArmy_ = army;
  const glm::quat facing = Util::ToQuaternion(game::BaseUnit::GetRotationBySide(game::SIDE::UP));
  for (const UnitInfo& unit : army) {
    mirrored_.push_back(setup::MakeStillFigure(unit.uid, Util::ToVector3(d2::Vector(-unit.pos._x, -unit.pos._y), 0), facing));
  }
}

// Returns false, with the list unchanged, for a kind without props or one that
// UIDExtensions::Check refuses. The index must be at most the list's size. No history is written
// here.
bool TestLobbyManager::Place(game::UID uid, const glm::vec3& pos, size_t index) {
  if (game::Stat::Get(uid) == nullptr || !UIDExtensions::Check(uid)) return false;
  engine::GameObject* figure = setup::MakeStillFigure(uid, pos, glm::quat(1, 0, 0, 0));
  _unitInfoObjs.insert(_unitInfoObjs.begin() + static_cast<std::ptrdiff_t>(index),
                       UnitInfoObj(uid, Util::ToD2Vector(pos), figure));
  UpdateMoney();
  return true;
}

void TestLobbyManager::RemoveAt(size_t index, bool record) {
  UnitInfoObj& entry = _unitInfoObjs[index];
  // Recorded before the erase, after which the reference no longer means this entry. The index
  // lets Undo put the unit back at its old place in the order.
  if (record) history_.push_back({false, entry.uid, Util::ToVector3(entry.pos, 0), index});
  engine::GameObject::Destroy(entry.obj.Get());
  _unitInfoObjs.erase(_unitInfoObjs.begin() + static_cast<std::ptrdiff_t>(index));
  UpdateMoney();
}

void TestLobbyManager::AddUnit(game::UID uid, const glm::vec3& pos) {
  if (!ready_) return;
  const glm::vec3 snapped = Snap(pos);
  for (size_t i = 0; i < _unitInfoObjs.size(); ++i) {
    if (_unitInfoObjs[i].CheckInRect(snapped)) {
      RemoveAt(i, true);
      return;
    }
  }
  if (_unitInfoObjs.size() >= static_cast<size_t>(game::MAX_UNITS_PER_SIDE)) {
    if (TestLobbyUI* ui = TestLobbyUI::Instance()) ui->DebugRightString(setup::Tr("This side is full."));
    return;
  }
  if (Place(uid, snapped, _unitInfoObjs.size())) history_.push_back({true, uid, snapped, _unitInfoObjs.size() - 1});
}

// Keeps the given position without snapping or an overlap test, and writes no undo step, so a
// loaded army stands as given.
void TestLobbyManager::LoadUnit(game::UID uid, const glm::vec3& pos) { Place(uid, pos, _unitInfoObjs.size()); }

bool TestLobbyManager::RemoveUnit(const glm::vec3& pos) {
  for (size_t i = 0; i < _unitInfoObjs.size(); ++i) {
    if (_unitInfoObjs[i].CheckInRect(pos)) {
      RemoveAt(i, true);
      return true;
    }
  }
  return false;
}

void TestLobbyManager::ClearAll() {
  for (UnitInfoObj& entry : _unitInfoObjs) engine::GameObject::Destroy(entry.obj.Get());
  _unitInfoObjs.clear();
  // The steps refer to list indices that are gone, so clearing cannot be undone.
  history_.clear();
  UpdateMoney();
}

void TestLobbyManager::UpdateMoney() {
  // Summed afresh after every change, so the total cannot drift from the list.
  int32_t used = 0;
  for (const UnitInfoObj& entry : _unitInfoObjs) {
    if (const game::Props* props = game::Stat::Get(entry.uid)) used += props->_coin;
  }
  if (TestLobbyUI* ui = TestLobbyUI::Instance()) ui->UpdateMoney(used);
}

std::vector<UnitInfo> TestLobbyManager::GetUnitInfos() const {
  std::vector<UnitInfo> list;
  list.reserve(_unitInfoObjs.size());
  for (const UnitInfoObj& entry : _unitInfoObjs) list.emplace_back(entry.uid, entry.pos);
  return list;
}

std::string TestLobbyManager::Save(int32_t no, const std::string& nation, int32_t salary) {
  const std::string path = StagePath(no);
  if (salary < 0) throw std::invalid_argument("money cap " + std::to_string(salary) + " is negative");
  if (salary > stage::MAX_SALARY) {
    throw std::invalid_argument("money cap " + std::to_string(salary) + " is out of range (" +
                                std::to_string(stage::MIN_SALARY) + ".." + std::to_string(stage::MAX_SALARY) + ")");
  }
  // A level without an opponent would be won at its first frame, and one
  // past the limit no reader takes: neither is written.
  if (_unitInfoObjs.empty()) throw std::invalid_argument(setup::Tr("A stage needs at least one unit."));
  if (_unitInfoObjs.size() > static_cast<size_t>(game::MAX_UNITS_PER_SIDE)) {
    throw std::invalid_argument(game::TooManyUnits(_unitInfoObjs.size()));
  }
  std::vector<stage::UnitInfo> units;
  units.reserve(_unitInfoObjs.size());
  for (const UnitInfoObj& entry : _unitInfoObjs) {
    units.emplace_back(static_cast<int32_t>(entry.uid), entry.pos._x, entry.pos._y);
  }
  const stage::StageData data = stage::MakeStage(no, nation, salary, units);
  // What the stage reader would refuse is never written: a saved level can
  // always be played and opened again.
  const std::vector<stage::Problem> problems = stage::CheckStage(data.ToBytes());
  if (!problems.empty()) throw std::invalid_argument("the stage reader would refuse it: " + problems.front().message);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  stage::WriteStageFile(path, data);
  // A lobby of this level opened later in this run reads the new file.
  engine::Resources::Forget(stage::StageResourcePath(no));
  const std::string line = ">>>>> write complete:" + std::to_string(no);
  engine::Debug::Log(line);
  return line;
}

stage::StageData TestLobbyManager::ReadStage(int32_t no) {
  CheckNumber(no);
  std::vector<uint8_t> bytes;
  std::string origin, error;
  bool own = false;
  if (!setup::UserStages::Read(no, bytes, origin, own, error)) throw std::runtime_error(error);
  return stage::LoadStage(bytes);
}

bool TestLobbyManager::HasOwnStage(int32_t no) { return setup::UserStages::Has(no); }

void TestLobbyManager::Revert(int32_t no) {
  CheckNumber(no);
  std::string error;
  if (!setup::UserStages::Remove(no, error)) throw std::runtime_error(error);
  engine::Debug::Log(">>>>> reverted to the shipped stage:" + std::to_string(no));
}

void TestLobbyManager::LoadNationSalary(int32_t no, int32_t& nation, int32_t& salary) const {
  const stage::StageData data = ReadStage(no);
  nation = data.nation;
  salary = data.salary;
}

int TestLobbyManager::LoadUnit(int32_t no) {
  // Read and checked in full before the first unit is placed, so a bad file throws with the field
  // untouched. Units already placed stay, and the loaded ones are appended.
  const stage::StageData data = ReadStage(no);
  int placed = 0;
  for (const stage::UnitInfo& unit : data.unitInfos) {
    const size_t before = _unitInfoObjs.size();
    LoadUnit(static_cast<game::UID>(unit.uid), Util::ToVector3(d2::Vector(unit.x, unit.y), 0));
    // The other LoadUnit returns nothing, so a longer list is the sign that the unit was accepted.
    if (_unitInfoObjs.size() > before) ++placed;
  }
  return placed;
}

bool TestLobbyManager::Undo() {
  if (history_.empty()) return false;
  const Step step = history_.back();
  history_.pop_back();
  if (step.placed) {
    // Not recorded, or the next Undo would bring this unit back instead of going one step further
    // into the past.
    if (step.index < _unitInfoObjs.size()) RemoveAt(step.index, false);
  } else {
    // Inserting at the old index restores the saved order: the second of three units returns to
    // index 1. The min keeps the insertion point within the list.
    Place(step.uid, step.pos, std::min(step.index, _unitInfoObjs.size()));
  }
  return true;
}
