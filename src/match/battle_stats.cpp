#include "match/battle_stats.h"

#include "game/base_unit.h"
#include "game/damage.h"
#include "game/stat.h"

using game::BaseUnit;
using game::SIDE;
using game::UID;

namespace {

bool IsSide(SIDE side) { return side == SIDE::UP || side == SIDE::DOWN; }

SIDE Opposite(SIDE side) { return side == SIDE::UP ? SIDE::DOWN : SIDE::UP; }

}  // namespace

// One unit's recording view.
class BattleStats::RecordingView final : public game::IUnitView {
 public:
  explicit RecordingView(BattleStats& stats) : _stats(stats) {}

  void Bind(game::IUnitView* inner) {
    _inner = inner ? inner : &game::NullUnitView::Instance();
    _unit = nullptr;
    _fighting = false;
    _pending.Clear();
    _lastHitter = UID::None;
  }

  void PushPending(UID kind) { _pending.Push(kind); }

  void OnInit(BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) override {
    _unit = unit;
    _fighting = unit && unit->_props && unit->_props->_physics && IsSide(unit->Side());
    if (_fighting) _stats.Row(unit->Side(), unit->Uid()).deployed += 1;
    _inner->OnInit(unit, pos, rotation, altitude);
  }
  void OnMove(const d2::Vector& pos, int altitude) override { _inner->OnMove(pos, altitude); }
  void OnStop(const d2::Vector& pos) override { _inner->OnStop(pos); }
  void OnRotate(int rotation, int turretRotation) override { _inner->OnRotate(rotation, turretRotation); }
  void OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) override {
    _inner->OnAttack(rotation, turretRotation, fireAngle, fireCount);
  }
  void OnDie(game::ATTACK_TYPE attackType) override {
    if (_unit && IsSide(_unit->Side())) {
      if (_fighting) {
        _stats.Row(_unit->Side(), _unit->Uid()).lost += 1;
        if (_lastHitter != UID::None) _stats.Row(Opposite(_unit->Side()), _lastHitter).kills += 1;
      } else if (_unit->_damage && !_exploded) {
        // A shell or grenade bursting: its splash hits report no projectile.
        _stats._lastBurst[static_cast<size_t>(_unit->Side())] = _stats.KindOf(_unit->_damage);
      }
    }
    _inner->OnDie(attackType);
  }
  void OnDestroyUnit() override {
    game::IUnitView* inner = _inner;
    _exploded = false;
    _stats.Release(this);
    inner->OnDestroyUnit();
  }
  void OnExplode(BaseUnit* target, const d2::Vector& hitPos, int hitHeight) override {
    _exploded = true;
    if (target && _unit && _unit->_damage) {
      if (auto* view = dynamic_cast<RecordingView*>(target->View())) view->PushPending(_stats.KindOf(_unit->_damage));
    }
    _inner->OnExplode(target, hitPos, hitHeight);
  }
  void OnHit(int hp, int curHp, int damage, bool critical) override {
    if (_fighting) {
      UID kind = UID::None;
      if (!_pending.TakeNewest(kind)) kind = _stats._lastBurst[static_cast<size_t>(Opposite(_unit->Side()))];
      if (kind != UID::None) {
        _stats.Row(Opposite(_unit->Side()), kind).damage += damage;
        _lastHitter = kind;
      }
    }
    _inner->OnHit(hp, curHp, damage, critical);
  }
  void OnSetState(game::STATE state) override { _inner->OnSetState(state); }

 private:
  BattleStats& _stats;
  game::IUnitView* _inner = nullptr;
  BaseUnit* _unit = nullptr;
  bool _fighting = false;
  bool _exploded = false;
  PendingHits<UID> _pending;
  UID _lastHitter = UID::None;
};

BattleStats::BattleStats(game::IUnitViewFactory* inner) : _inner(inner) {}

// Defined here because destroying _owned needs the complete RecordingView, which the header only
// declares.
BattleStats::~BattleStats() = default;

game::IUnitView* BattleStats::OnCreate(UID uid) {
  RecordingView* view = _views.Take(*this);
  view->Bind(_inner ? _inner->OnCreate(uid) : nullptr);
  return view;
}

void BattleStats::Release(RecordingView* view) { _views.Release(view); }

KindStats& BattleStats::Row(SIDE side, UID uid) {
  const auto kind = static_cast<size_t>(uid);
  static KindStats discard;
  // An invalid side or kind gets a scratch row, zeroed on each such request, so writes to it are
  // lost and reads see zeros.
  if (!IsSide(side) || kind >= static_cast<size_t>(game::UID_COUNT)) {
    discard = {};
    return discard;
  }
  return _rows[static_cast<size_t>(side)][kind];
}

const KindStats& BattleStats::Get(SIDE side, UID uid) const { return const_cast<BattleStats*>(this)->Row(side, uid); }

KindStats BattleStats::Total(SIDE side) const {
  KindStats total;
  if (!IsSide(side)) return total;
  for (const KindStats& row : _rows[static_cast<size_t>(side)]) {
    total.deployed += row.deployed;
    total.lost += row.lost;
    total.kills += row.kills;
    total.damage += row.damage;
  }
  return total;
}

std::vector<UID> BattleStats::Kinds(SIDE side) const {
  std::vector<UID> kinds;
  if (!IsSide(side)) return kinds;
  const auto& rows = _rows[static_cast<size_t>(side)];
  for (size_t i = 0; i < rows.size(); ++i) {
    const KindStats& r = rows[i];
    if (r.deployed || r.lost || r.kills || r.damage) kinds.push_back(static_cast<UID>(i));
  }
  return kinds;
}

// Live views keep their pending hits and last hitter; the damage map also stays, since it is built
// from the kind table and not from the battle.
void BattleStats::Clear() {
  _rows = {};
  _lastBurst = {UID::None, UID::None};
}

// Damage objects are shared per attacker kind; the reverse map is built once
// from the table's cache, which hands out the very objects the units hold.
UID BattleStats::KindOf(const game::Damage* damage) {
  if (!_damageMapped) {
    _damageMapped = true;
    for (int i = 0; i < game::UID_COUNT; ++i) {
      const game::Props* props = game::Stat::Get(static_cast<UID>(i));
      _damageOf[static_cast<size_t>(i)] = props ? game::Damage::GetDamageObj(*props) : nullptr;
    }
  }
  // Callers pass a non-null pointer: kinds without props are stored as null, so null would match
  // the first of them.
  for (size_t i = 0; i < _damageOf.size(); ++i) {
    if (_damageOf[i] == damage) return static_cast<UID>(i);
  }
  return UID::None;
}
