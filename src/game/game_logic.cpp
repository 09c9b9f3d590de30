#include "game/game_logic.h"

#include <algorithm>

#include "core/check.h"
#include "core/grid.h"
#include "core/physics.h"
#include "core/pool.h"
#include "core/rand.h"
#include "game/ballistic_spawner_unit.h"
#include "game/ballistic_unit.h"
#include "game/base_unit.h"
#include "game/half_track_unit.h"
#include "game/multi_ballistic_spawner_unit.h"
#include "game/projectile_spawner_unit.h"
#include "game/projectile_unit.h"
#include "game/soldier_grenade_unit.h"
#include "game/turret_projectile_spawner_unit.h"

namespace game {

constinit thread_local int32_t GameLogic::_frame = 0;
constinit thread_local bool GameLogic::_oddFrame = false;
constinit thread_local int32_t GameLogic::_unitId = 0;
constinit thread_local IUnitViewFactory* GameLogic::_factory = nullptr;
thread_local std::vector<CreateUnitRequest> GameLogic::_createUnitReqs;
thread_local UnitsBySide GameLogic::_unitsBySide;
thread_local std::array<std::vector<IReceiver*>, GameLogic::MESSAGE_TYPE_SIZE> GameLogic::_receivers;

namespace {

const std::vector<BaseUnit*>& NoUnits() {
  static const std::vector<BaseUnit*> none;
  return none;
}

// Side lists at least this long are searched through the buckets; shorter
// ones are scanned, which costs less there. The AVX2 scan is about four
// times as fast per position as the baseline one, so it pays up to longer
// lists (both measured in battles of 400 to 10000 units).
size_t IndexedListSize() {
  static const size_t size = ScanNearestUsesAvx2() ? 1024 : 256;
  return size;
}

bool IsPlayingSide(SIDE side) { return side == SIDE::UP || side == SIDE::DOWN; }

}  // namespace

void UnitsBySide::Init() {
  for (auto& list : _units) list.clear();
  for (Positions& p : _positions) {
    p.x.clear();
    p.y.clear();
  }
  for (NearestIndex& index : _nearest) index.Clear();
  GameLogic::AddReceiver(MESSAGE_TYPE::ON_DIE, this);
}

void UnitsBySide::Add(BaseUnit* unit) {
  if (!IsPlayingSide(unit->_side)) return;
  const size_t side = static_cast<size_t>(unit->_side);
  unit->_sideIndex = static_cast<int32_t>(_units[side].size());
  _units[side].push_back(unit);
  _positions[side].x.push_back(unit->_pos._x);
  _positions[side].y.push_back(unit->_pos._y);
  if (_nearest[side].Live()) _nearest[side].Append(unit->_sideIndex, unit->_pos._x, unit->_pos._y);
}

const std::vector<BaseUnit*>& UnitsBySide::GetUnitList(SIDE side) const {
  if (!IsPlayingSide(side)) return NoUnits();
  return _units[static_cast<size_t>(side)];
}

void UnitsBySide::OnMessage(MESSAGE_TYPE messageType, std::span<const int32_t> obj) {
  if (messageType != MESSAGE_TYPE::ON_DIE || obj.size() < 2) return;
  const int32_t id = obj[0];
  const SIDE side = static_cast<SIDE>(obj[1]);
  if (!IsPlayingSide(side)) return;
  auto& list = _units[static_cast<size_t>(side)];
  Positions& pos = _positions[static_cast<size_t>(side)];
  size_t kept = 0;
  size_t removedAt = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    BaseUnit* unit = list[i];
    if (unit->_id == id) {
      unit->_sideIndex = -1;
      removedAt = i;
      continue;
    }
    unit->_sideIndex = static_cast<int32_t>(kept);
    list[kept] = unit;
    pos.x[kept] = pos.x[i];
    pos.y[kept] = pos.y[i];
    ++kept;
  }
  if (kept == list.size()) return;
  const size_t removed = list.size() - kept;
  list.resize(kept);
  pos.x.resize(kept);
  pos.y.resize(kept);
  NearestIndex& index = _nearest[static_cast<size_t>(side)];
  if (kept < IndexedListSize()) {
    index.Clear();
  } else if (index.Live()) {
    if (removed == 1) {
      index.Remove(static_cast<int32_t>(removedAt));
    } else {
      index.Rebuild(pos.x.data(), pos.y.data(), kept);
    }
  }
}

void UnitsBySide::UpdatePosition(const BaseUnit& unit) {
  Positions& pos = _positions[static_cast<size_t>(unit._side)];
  pos.x[static_cast<size_t>(unit._sideIndex)] = unit._pos._x;
  pos.y[static_cast<size_t>(unit._sideIndex)] = unit._pos._y;
  NearestIndex& index = _nearest[static_cast<size_t>(unit._side)];
  if (index.Live()) index.Move(unit._sideIndex, unit._pos._x, unit._pos._y);
}

BaseUnit* UnitsBySide::FindNearest(SIDE side, const d2::Vector& pos) const {
  if (!IsPlayingSide(side)) return nullptr;
  const size_t s = static_cast<size_t>(side);
  const auto& list = _units[s];
  if (list.empty()) return nullptr;
  const Positions& p = _positions[s];
#ifndef NDEBUG
  for (size_t i = 0; i < list.size(); ++i) {
    D2_REQUIRE(p.x[i] == list[i]->_pos._x && p.y[i] == list[i]->_pos._y, "side list positions out of step");
  }
#endif
  // Short lists are scanned: for them a scan costs less than a walk of
  // the mostly empty buckets around the query.
  if (list.size() < IndexedListSize()) return list[ScanNearest(s, pos)];
  NearestIndex& index = _nearest[s];
  if (!index.Live()) index.Rebuild(p.x.data(), p.y.data(), list.size());
  if (!index.Usable(pos._x, pos._y)) return list[ScanNearest(s, pos)];
  const int32_t found = index.Find(p.x.data(), p.y.data(), pos._x, pos._y);
  D2_REQUIRE(found >= 0 && static_cast<size_t>(found) == ScanNearest(s, pos),
             "bucketed nearest search disagrees with the scan");
  return list[static_cast<size_t>(found)];
}

size_t UnitsBySide::ScanNearest(size_t side, const d2::Vector& pos) const {
  const Positions& p = _positions[side];
  return game::ScanNearest(p.x.data(), p.y.data(), p.x.size(), pos._x, pos._y);
}

void UnitsBySide::Start() {
  // Room for units that join during the battle (riflemen left by
  // half-tracks, four per half-track).
  for (size_t side = 0; side < _units.size(); ++side) {
    size_t joining = 0;
    for (const BaseUnit* unit : _units[side]) {
      if (dynamic_cast<const HalfTrackUnit*>(unit) != nullptr) joining += HalfTrackUnit::kDismounts;
    }
    const size_t room = _units[side].size() + joining;
    _units[side].reserve(room);
    _positions[side].x.reserve(room);
    _positions[side].y.reserve(room);
    if (room >= IndexedListSize()) _nearest[side].Reserve(room);
  }
  for (auto& list : _units) {
    for (BaseUnit* unit : list) unit->OnStart();
  }
}

void GameLogic::Init(IUnitViewFactory* factory, int32_t randSeed) {
  // The world and the side lists still point at the previous match's
  // objects; they are cleared below before anything reads them again.
  d2::PoolManager::ClearAll();
  d2::Rand::Init(randSeed);
  _frame = 0;
  _oddFrame = false;
  _unitId = 0;
  _factory = factory;
  _createUnitReqs.clear();
  d2::Grid::Clear();
  d2::Physics::Clear();
  for (auto& list : _receivers) list.clear();
  _unitsBySide.Init();
}

namespace {

// Room for what a battle of this many units makes as it runs: shots in
// flight, their records and the damage they deal (at most about 0.6, 0.3
// and 0.15 per unit in the benchmark battles of 50 to 10000 units), the
// world list with them, riflemen left by half-tracks, crowds in the grid's
// cells (up to a sixteenth of the battle in one cell, at most 128) and in
// a splash. Objects and lists keep their room across matches, so this
// matters for the first battle on a thread; beyond it, lists still grow.
// The free list of a unit class's pool has room for every unit of the class.
template <typename T>
void ReserveReleases(size_t more = 0) {
  d2::Pool<T>& pool = d2::Pool<T>::Instance();
  pool.Reserve(pool.OwnedCount() + more);
}

void ReserveForBattle(size_t units) {
  // A half-track leaves four riflemen behind when it dies.
  ReserveReleases<SoldierGrenadeUnit>(HalfTrackUnit::kDismounts * d2::Pool<HalfTrackUnit>::Instance().OwnedCount());
  ReserveReleases<ProjectileSpawnerUnit>();
  ReserveReleases<BallisticSpawnerUnit>();
  ReserveReleases<HalfTrackUnit>();
  ReserveReleases<TurretProjectileSpawnerUnit>();
  ReserveReleases<MultiBallisticSpawnerUnit>();
  d2::Pool<ProjectileUnit>::Instance().Reserve(units * 3 / 4);
  d2::Pool<ProjectileProps>::Instance().Reserve(units * 3 / 4);
  d2::Pool<BallisticUnit>::Instance().Reserve(units / 2);
  d2::Pool<BallisticProps>::Instance().Reserve(units / 2);
  d2::Pool<DamageUnitCommand>::Instance().Reserve(units / 4);
  d2::Physics::Reserve(units * 3);
  d2::Grid::Reserve(std::clamp<size_t>(units / 16, 8, 128));
  BaseUnit::ReserveScratch(units);
}

}  // namespace

void GameLogic::Start() {
  ReserveForBattle(_unitsBySide.GetUnitList(SIDE::UP).size() + _unitsBySide.GetUnitList(SIDE::DOWN).size());
  _unitsBySide.Start();
}

void GameLogic::Update() {
  _frame += 1;
  _oddFrame = !_oddFrame;
  d2::Physics::Update();
  ProcessCreateUnitReqs();
}

void GameLogic::EnqueueCreateUnit(UID uid, SIDE side, const Props* props, const d2::Vector& pos) {
  CreateUnitRequest& req = _createUnitReqs.emplace_back();
  req._uid = uid;
  req._side = side;
  req._props = props;
  req._pos.Set(pos);
}

void GameLogic::ProcessCreateUnitReqs() {
  // By index: creating a unit never queues another, but a request added
  // meanwhile would still be served in order.
  for (size_t i = 0; i < _createUnitReqs.size(); ++i) {
    const CreateUnitRequest req = _createUnitReqs[i];
    CreateUnit(req._uid, req._side, req._props, req._pos);
  }
  _createUnitReqs.clear();
}

namespace {

// The object of the class that the kind becomes, from that class's pool; null
// for a kind without a class. Projectile and shell kinds also need their
// flight record.
BaseUnit* AcquireUnit(UID uid, const Props* props) {
  switch (uid) {
    case UID::U_Rifle:
    case UID::U_SMG:
    case UID::U_Bar:
    case UID::G_Rifle:
    case UID::G_SMG:
    case UID::G_StG44:
      return SoldierGrenadeUnit::Create();
    case UID::U_MG:
    case UID::U_Sniper:
    case UID::U_AT:
    case UID::G_MG:
    case UID::G_Sniper:
    case UID::G_AT:
    case UID::U_Jeep:
    case UID::G_StugIII:
    case UID::G_Pak40:
      return ProjectileSpawnerUnit::Create();
    case UID::U_Grenade:
    case UID::G_Grenade:
    case UID::U_Mortar:
      return BallisticSpawnerUnit::Create();
    case UID::U_HalfTrack:
    case UID::G_Hanomag:
      return HalfTrackUnit::Create();
    case UID::U_GreyHound:
    case UID::U_Wolverine:
    case UID::U_Sherman:
    case UID::U_FireFly:
    case UID::U_Pershing:
    case UID::G_Sdkfz222:
    case UID::G_Puma:
    case UID::G_PanzerIV:
    case UID::G_Panther:
    case UID::G_Tiger:
      return TurretProjectileSpawnerUnit::Create();
    case UID::U_Calliope:
    case UID::U_Priest:
    case UID::G_StrumTiger:
    case UID::G_Wespe:
    case UID::U_GMC:
    case UID::G_Sig33:
      return MultiBallisticSpawnerUnit::Create();
    case UID::GunProjectile:
    case UID::CannonProjectile:
    case UID::RocketProjectile:
      if (dynamic_cast<const ProjectileProps*>(props) == nullptr) return nullptr;
      return ProjectileUnit::Create();
    case UID::CannonBallistic:
    case UID::U_GrenadeShell:
    case UID::G_GrenadeShell:
    case UID::MortarShell:
      if (dynamic_cast<const BallisticProps*>(props) == nullptr) return nullptr;
      return BallisticUnit::Create();
    case UID::None:
    case UID::Obstacle:
    case UID::Size:
      break;
  }
  return nullptr;
}

}  // namespace

BaseUnit* GameLogic::CreateUnit(UID uid, SIDE side, const Props* props, const d2::Vector& pos) {
  if (props == nullptr) return nullptr;
  if (!IsPlayingSide(side) && side != SIDE::NONE) return nullptr;
  BaseUnit* unit = AcquireUnit(uid, props);
  if (unit == nullptr) return nullptr;
  const int32_t id = GetNextUnitId();
  IUnitView* view = _factory != nullptr ? _factory->OnCreate(uid) : nullptr;
  if (view == nullptr) view = &NullUnitView::Instance();
  unit->InvokeInit(id, pos, side, props, view);
  if (props->_physics) _unitsBySide.Add(unit);
  return unit;
}

int32_t GameLogic::GetNextUnitId() {
  if (_unitId == 2147483647) _unitId = 0;
  _unitId += 1;
  return _unitId;
}

void GameLogic::AddReceiver(MESSAGE_TYPE messageType, IReceiver* receiver) {
  const auto type = static_cast<size_t>(messageType);
  if (type >= _receivers.size()) return;
  _receivers[type].push_back(receiver);
}

void GameLogic::SendMessage(MESSAGE_TYPE messageType, std::span<const int32_t> o) {
  const auto type = static_cast<size_t>(messageType);
  if (type >= _receivers.size()) return;
  // By index: a receiver may register another while being told.
  for (size_t i = 0; i < _receivers[type].size(); ++i) _receivers[type][i]->OnMessage(messageType, o);
}

}  // namespace game
