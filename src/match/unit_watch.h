#pragma once
// What the watcher of a battle may know about each fighting unit, gathered
// from the view calls alone: its kind, side, hit points, state, position and
// kills; and each side's standing army value (the price of its living
// fighting units) sampled over the battle's time, for the result chart.
//
// UnitWatch is a view factory that decorates another, as BattleStats does:
// every call is noted and passed on unchanged, so nothing of the simulation
// is changed or called. The unit pointer handed to OnInit is read for its
// id, kind and side only, once.
//
// Kills: a unit's kill goes to the unit whose round hit it last. The view
// calls do not say who fired a round; a new projectile or shell is credited
// to the fighting unit of its side nearest to where it appeared (rounds
// appear at their firer's muzzle), preferring units that fired recently. In a
// tight crowd of one kind a kill can therefore go to a neighbour of the
// firer; the side's totals stay right. A splash that names no target is
// credited to the firer of the side's last burst.
//
// Records are kept by unit id for the whole battle (ids are never reused
// within one); recording views are recycled after OnDestroyUnit.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/enums.h"
#include "game/unit_view.h"
#include "match/recording_views.h"

struct WatchedUnit {
  int32_t id = 0;
  game::UID uid = game::UID::None;
  game::SIDE side = game::SIDE::NONE;
  game::NATION nation = game::NATION::NONE;
  int32_t hp = 0;
  int32_t curHp = 0;
  int32_t coin = 0;
  int32_t kills = 0;
  game::STATE state = game::STATE::NONE;
  // Hundredths, as the simulation reports it (y is the engine's z).
  int32_t x = 0;
  int32_t y = 0;
  bool alive = false;
  // Bookkeeping of the credit for hits and kills.
  int32_t lastFireFrame = -1000;
  int32_t lastHitter = -1;
  PendingHits<int32_t> pending;
};

// One sample of the standing army values, hundredths of nothing: the sum of
// the kinds' prices.
struct ValueSample {
  int32_t frame = 0;
  std::array<int32_t, 2> value{};  // indexed by SIDE (UP 0, DOWN 1)
};

class UnitWatch final : public game::IUnitViewFactory {
 public:
  // Frames between samples of the value series (one second).
  static constexpr int32_t SAMPLE_EVERY = 25;
  // Samples the series holds before it first grows: 512 are 12,800 frames.
  static constexpr std::size_t SERIES_RESERVE = 512;

  explicit UnitWatch(game::IUnitViewFactory* inner);
  ~UnitWatch() override;
  UnitWatch(const UnitWatch&) = delete;
  UnitWatch& operator=(const UnitWatch&) = delete;

  game::IUnitView* OnCreate(game::UID uid) override;

  // The record of a fighting unit by id; null for any other id.
  const WatchedUnit* Find(int32_t id) const;
  // Every fighting unit seen, in creation order.
  const std::vector<WatchedUnit>& Units() const { return _units; }
  // The living fighting unit nearest to (x, y) in hundredths within radius;
  // null when none is.
  const WatchedUnit* Nearest(int32_t x, int32_t y, int32_t radius) const;

  // Called after every simulation frame: samples every SAMPLE_EVERY frames.
  void AfterFrame(int32_t frame);
  // The last sample, taken once the battle is decided; later frames add
  // none.
  void Finish(int32_t frame);
  const std::vector<ValueSample>& Series() const { return _series; }
  std::array<int32_t, 2> Standing() const { return _standing; }

  void Clear();

 private:
  class RecordingView;
  friend class RecordingView;

  WatchedUnit* Record(int32_t id);
  WatchedUnit* Get(int32_t id) { return const_cast<WatchedUnit*>(Find(id)); }
  void Release(RecordingView* view);
  int32_t Credit(game::SIDE side, int32_t x, int32_t y);

  game::IUnitViewFactory* _inner;
  std::vector<WatchedUnit> _units;
  // Index into _units by unit id; -1 for ids that are not fighting units.
  std::vector<int32_t> _index;
  RecordingViewPool<RecordingView> _views;
  std::array<int32_t, 2> _standing{};
  std::array<int32_t, 2> _lastBurst{-1, -1};
  std::vector<ValueSample> _series;
  int32_t _frame = 0;
  bool _finished = false;
};

// The frames at which the lead changed hands: a sample whose leading side
// (the larger standing value) differs from the last side that led. Samples
// of equal value lead nobody and change nothing.
std::vector<int32_t> LeadChangeFrames(const std::vector<ValueSample>& series);

// The language table's key of a state as the unit panel names it:
// "WATCH_MOVING", "WATCH_HOLDING", "WATCH_FIRING", "WATCH_RELOADING",
// "WATCH_DEAD", "WATCH_READY".
const char* WatchStateKey(game::STATE state);
