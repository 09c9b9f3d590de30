#pragma once
// Post-battle statistics per side and kind: units deployed, units lost,
// kills and damage dealt, gathered by sitting between the simulation and its
// views. BattleStats is a view factory that hands out a recording view
// wrapping the view of the factory it decorates; every call is counted, then
// passed on unchanged. Nothing of the simulation is changed or called.
//
// Attribution: all damage reaches a unit as a queued command carrying the
// Damage object of the attacker's kind. A projectile that hits reports its
// target and its Damage object (OnExplode); the target's next hit is credited
// to that kind. Shell and grenade splashes report no target, so a hit with no
// projectile waiting is credited to the last shell of the opposing side that
// burst. Kills go to the kind of a unit's last hit. Hand grenades carry the
// grenade's own Damage object, so they are credited to the grenade kinds
// (U_Grenade, G_Grenade), not to the soldier that threw them. Units that are not
// fighting units (projectiles, shells) are not listed.
//
// The recording views are made once and recycled after OnDestroyUnit, as
// the views themselves are: a battle allocates nothing per frame once its
// largest number of objects has been seen.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/enums.h"
#include "game/unit_view.h"
#include "match/recording_views.h"

namespace game {
class Damage;
}

struct KindStats {
  int32_t deployed = 0;
  int32_t lost = 0;
  int32_t kills = 0;
  int64_t damage = 0;  // damage dealt, hit points
};

class BattleStats final : public game::IUnitViewFactory {
 public:
  // inner makes the real views; null means none (the simulation then uses
  // its null view behind the recording one).
  explicit BattleStats(game::IUnitViewFactory* inner);
  ~BattleStats() override;
  BattleStats(const BattleStats&) = delete;
  BattleStats& operator=(const BattleStats&) = delete;

  game::IUnitView* OnCreate(game::UID uid) override;

  // side UP or DOWN.
  const KindStats& Get(game::SIDE side, game::UID uid) const;
  KindStats Total(game::SIDE side) const;
  // Kinds of a side that appear in the statistics, in kind order.
  std::vector<game::UID> Kinds(game::SIDE side) const;
  void Clear();

 private:
  class RecordingView;
  friend class RecordingView;

  KindStats& Row(game::SIDE side, game::UID uid);
  game::UID KindOf(const game::Damage* damage);
  void Release(RecordingView* view);

  game::IUnitViewFactory* _inner;
  std::array<std::array<KindStats, game::UID_COUNT>, 2> _rows{};
  std::array<game::UID, 2> _lastBurst{game::UID::None, game::UID::None};
  RecordingViewPool<RecordingView> _views;
  std::array<const game::Damage*, game::UID_COUNT> _damageOf{};
  bool _damageMapped = false;
};
