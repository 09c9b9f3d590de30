#include "match/unit_watch.h"

#include <limits>

#include "game/base_unit.h"
#include "game/props.h"

using game::BaseUnit;
using game::SIDE;

namespace {

bool IsSide(SIDE side) { return side == SIDE::UP || side == SIDE::DOWN; }

SIDE Opposite(SIDE side) { return side == SIDE::UP ? SIDE::DOWN : SIDE::UP; }

// Frames after its last shot during which a unit counts as firing: a
// mortar's shell leaves a few frames after the attack began.
constexpr int32_t kRecentFire = 100;

}  // namespace

class UnitWatch::RecordingView final : public game::IUnitView {
 public:
  explicit RecordingView(UnitWatch& watch) : _watch(watch) {}

  void Bind(game::IUnitView* inner) {
    _inner = inner ? inner : &game::NullUnitView::Instance();
    _id = -1;
    _side = SIDE::NONE;
    _fighting = false;
    _exploded = false;
    _firer = -1;
  }

  void OnInit(BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) override {
    if (unit && unit->_props && IsSide(unit->Side())) {
      _id = unit->Id();
      _side = unit->Side();
      _fighting = unit->_props->_physics;
      if (_fighting) {
        WatchedUnit* u = _watch.Record(_id);
        u->id = _id;
        u->uid = unit->Uid();
        u->side = _side;
        u->nation = unit->_props->_nation;
        u->hp = unit->Hp();
        u->curHp = unit->CurHp() > 0 ? unit->CurHp() : unit->Hp();
        u->coin = unit->Coin();
        u->x = pos._x;
        u->y = pos._y;
        u->alive = true;
        _watch._standing[static_cast<size_t>(_side)] += u->coin;
      } else {
        _firer = _watch.Credit(_side, pos._x, pos._y);
      }
    }
    _inner->OnInit(unit, pos, rotation, altitude);
  }
  void OnMove(const d2::Vector& pos, int altitude) override {
    Place(pos);
    _inner->OnMove(pos, altitude);
  }
  void OnStop(const d2::Vector& pos) override {
    Place(pos);
    _inner->OnStop(pos);
  }
  void OnRotate(int rotation, int turretRotation) override { _inner->OnRotate(rotation, turretRotation); }
  void OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) override {
    if (WatchedUnit* u = Mine()) u->lastFireFrame = _watch._frame;
    _inner->OnAttack(rotation, turretRotation, fireAngle, fireCount);
  }
  void OnDie(game::ATTACK_TYPE attackType) override {
    if (WatchedUnit* u = Mine()) {
      if (u->alive) {
        u->alive = false;
        u->curHp = 0;
        u->state = game::STATE::DEAD;
        _watch._standing[static_cast<size_t>(_side)] -= u->coin;
        if (WatchedUnit* killer = _watch.Get(u->lastHitter)) killer->kills += 1;
      }
    } else if (!_fighting && IsSide(_side) && !_exploded && _firer >= 0) {
      // A shell or grenade bursting: its splash hits name no round.
      _watch._lastBurst[static_cast<size_t>(_side)] = _firer;
    }
    _inner->OnDie(attackType);
  }
  void OnDestroyUnit() override {
    game::IUnitView* inner = _inner;
    _watch.Release(this);
    inner->OnDestroyUnit();
  }
  void OnExplode(BaseUnit* target, const d2::Vector& hitPos, int hitHeight) override {
    _exploded = true;
    if (target && _firer >= 0) {
      if (WatchedUnit* t = _watch.Get(target->Id())) {
        t->pending.Push(_firer);
      }
    }
    _inner->OnExplode(target, hitPos, hitHeight);
  }
  void OnHit(int hp, int curHp, int damage, bool critical) override {
    if (WatchedUnit* u = Mine()) {
      u->curHp = curHp;
      int32_t hitter = -1;
      if (!u->pending.TakeNewest(hitter)) hitter = _watch._lastBurst[static_cast<size_t>(Opposite(_side))];
      if (hitter >= 0) u->lastHitter = hitter;
    }
    _inner->OnHit(hp, curHp, damage, critical);
  }
  void OnSetState(game::STATE state) override {
    if (WatchedUnit* u = Mine(); u && u->alive) u->state = state;
    _inner->OnSetState(state);
  }

 private:
  WatchedUnit* Mine() { return _fighting ? _watch.Get(_id) : nullptr; }
  void Place(const d2::Vector& pos) {
    if (WatchedUnit* u = Mine()) {
      u->x = pos._x;
      u->y = pos._y;
    }
  }

  UnitWatch& _watch;
  game::IUnitView* _inner = nullptr;
  int32_t _id = -1;
  SIDE _side = SIDE::NONE;
  bool _fighting = false;
  bool _exploded = false;
  int32_t _firer = -1;
};

UnitWatch::UnitWatch(game::IUnitViewFactory* inner) : _inner(inner) {}

UnitWatch::~UnitWatch() = default;

game::IUnitView* UnitWatch::OnCreate(game::UID uid) {
  RecordingView* view = _views.Take(*this);
  view->Bind(_inner ? _inner->OnCreate(uid) : nullptr);
  return view;
}

void UnitWatch::Release(RecordingView* view) { _views.Release(view); }

WatchedUnit* UnitWatch::Record(int32_t id) {
  if (id < 0) return nullptr;
  const auto i = static_cast<size_t>(id);
  if (i >= _index.size()) _index.resize(i + 64, -1);
  if (_index[i] < 0) {
    _index[i] = static_cast<int32_t>(_units.size());
    _units.emplace_back().id = id;
  }
  return &_units[static_cast<size_t>(_index[i])];
}

const WatchedUnit* UnitWatch::Find(int32_t id) const {
  if (id < 0 || static_cast<size_t>(id) >= _index.size() || _index[static_cast<size_t>(id)] < 0) return nullptr;
  return &_units[static_cast<size_t>(_index[static_cast<size_t>(id)])];
}

const WatchedUnit* UnitWatch::Nearest(int32_t x, int32_t y, int32_t radius) const {
  const WatchedUnit* best = nullptr;
  int64_t bestD = static_cast<int64_t>(radius) * radius;
  for (const WatchedUnit& u : _units) {
    if (!u.alive) continue;
    const int64_t dx = u.x - x;
    const int64_t dy = u.y - y;
    const int64_t d = dx * dx + dy * dy;
    if (d <= bestD) {
      bestD = d;
      best = &u;
    }
  }
  return best;
}

int32_t UnitWatch::Credit(SIDE side, int32_t x, int32_t y) {
  int32_t best = -1;
  bool bestRecent = false;
  int64_t bestD = std::numeric_limits<int64_t>::max();
  for (const WatchedUnit& u : _units) {
    if (!u.alive || u.side != side) continue;
    const bool recent = _frame - u.lastFireFrame <= kRecentFire;
    const int64_t dx = u.x - x;
    const int64_t dy = u.y - y;
    const int64_t d = dx * dx + dy * dy;
    if ((recent && !bestRecent) || (recent == bestRecent && d < bestD)) {
      best = u.id;
      bestRecent = recent;
      bestD = d;
    }
  }
  return best;
}

void UnitWatch::AfterFrame(int32_t frame) {
  _frame = frame;
  // The scene runs on after the deciding frame; the series ends there.
  if (_finished) return;
  if (frame % SAMPLE_EVERY != 0 && !_series.empty()) return;
  // Room for a long battle's samples at once, so that the series does not
  // grow again and again while the battle runs.
  if (_series.empty()) _series.reserve(SERIES_RESERVE);
  _series.push_back({frame, _standing});
}

void UnitWatch::Finish(int32_t frame) {
  _frame = frame;
  _finished = true;
  if (!_series.empty() && _series.back().frame == frame) {
    _series.back().value = _standing;
  } else {
    _series.push_back({frame, _standing});
  }
}

void UnitWatch::Clear() {
  _units.clear();
  _index.clear();
  _standing = {};
  _lastBurst = {-1, -1};
  _series.clear();
  _frame = 0;
  _finished = false;
}

const char* WatchStateKey(game::STATE state) {
  switch (state) {
    case game::STATE::MOVE: return "WATCH_MOVING";
    case game::STATE::STOP: return "WATCH_HOLDING";
    case game::STATE::ATTACK:
    case game::STATE::ATTACK2: return "WATCH_FIRING";
    case game::STATE::COOL: return "WATCH_RELOADING";
    case game::STATE::DEAD:
    case game::STATE::DESTROY: return "WATCH_DEAD";
    case game::STATE::NONE: break;
  }
  return "WATCH_READY";
}

std::vector<int32_t> LeadChangeFrames(const std::vector<ValueSample>& series) {
  std::vector<int32_t> changes;
  int leader = 0;  // 0 nobody yet, 1 DOWN, -1 UP
  for (const ValueSample& sample : series) {
    const int32_t down = sample.value[static_cast<size_t>(SIDE::DOWN)];
    const int32_t up = sample.value[static_cast<size_t>(SIDE::UP)];
    const int now = down > up ? 1 : (up > down ? -1 : 0);
    if (now == 0) continue;
    if (leader != 0 && now != leader) changes.push_back(sample.frame);
    leader = now;
  }
  return changes;
}
