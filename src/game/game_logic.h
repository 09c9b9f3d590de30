#pragma once
// GameLogic: the battle simulation's registry and clock.
//
// One simulation per thread: the match driver initialises it with a view
// factory and a seed, the match rules queue the two armies and start it after
// the intro, and then step it once per 40 ms frame. Each frame updates the
// physics world, which updates every unit in creation order, and then creates
// the units requested during the frame. The module also keeps the two per-side
// lists of fighting units, hands out unit ids and carries ON_DIE to its
// receivers.
//
// State is thread_local and lives from one Init to the next. Nothing is
// allocated per frame once the request list and the side lists have grown to
// the size the battle needs.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/vector.h"
#include "game/enums.h"
#include "game/nearest_index.h"
#include "game/props.h"
#include "game/unit_view.h"

namespace game {

class BaseUnit;

enum class MESSAGE_TYPE : int32_t {
  ON_DIE = 0,
};

// ON_DIE carries two int32: the dead unit's id, then its side. Receivers read
// the payload during the call and must not keep it.
class IReceiver {
 public:
  virtual ~IReceiver() = default;
  virtual void OnMessage(MESSAGE_TYPE messageType, std::span<const int32_t> obj) = 0;
};

struct CreateUnitRequest {
  UID _uid = UID::None;
  SIDE _side = SIDE::NONE;
  const Props* _props = nullptr;  // shared, not copied
  d2::Vector _pos;                // the request's own copy
};

// The fighting units of each side (those whose record has _physics set), in
// the order they were added. A unit leaves its list the moment it dies.
class UnitsBySide final : public IReceiver {
 public:
  std::array<std::vector<BaseUnit*>, SIDE_COUNT> _units;

  // Empties both lists and registers this object for ON_DIE.
  void Init();
  // Ignores units of side NONE.
  void Add(BaseUnit* unit);
  // Side must be UP or DOWN; any other side has an empty list.
  const std::vector<BaseUnit*>& GetUnitList(SIDE side) const;
  int32_t GetUnitCount(SIDE side) const { return static_cast<int32_t>(GetUnitList(side).size()); }
  // ON_DIE: removes every unit with the payload's id from the payload's side.
  void OnMessage(MESSAGE_TYPE messageType, std::span<const int32_t> obj) override;
  // OnStart on every unit of UP, then of DOWN, each in list order.
  void Start();

  // The listed unit's position has changed (see BaseUnit::OnPositionSettled).
  void UpdatePosition(const BaseUnit& unit);
  // The nearest unit of the side's list to pos by squared distance; of
  // equally near units the earliest in the list. Null for an empty list.
  BaseUnit* FindNearest(SIDE side, const d2::Vector& pos) const;

 private:
  // The listed units' positions, side by side in list order, so that the
  // nearest-enemy scan reads two packed arrays instead of every unit.
  struct Positions {
    std::vector<int32_t> x;
    std::vector<int32_t> y;
  };
  std::array<Positions, SIDE_COUNT> _positions;
  // Built on the first search of a long list, then kept while it stays long.
  mutable std::array<NearestIndex, SIDE_COUNT> _nearest;

  // The plain scan over the packed positions: list index of the nearest.
  size_t ScanNearest(size_t side, const d2::Vector& pos) const;
};

class GameLogic {
 public:
  static constexpr int32_t MESSAGE_TYPE_SIZE = 1;

  static constinit thread_local int32_t _frame;
  static constinit thread_local bool _oddFrame;
  static constinit thread_local int32_t _unitId;
  static constinit thread_local IUnitViewFactory* _factory;
  static thread_local std::vector<CreateUnitRequest> _createUnitReqs;
  static thread_local UnitsBySide _unitsBySide;
  static thread_local std::array<std::vector<IReceiver*>, MESSAGE_TYPE_SIZE> _receivers;

  // Prepares a new simulation: frees every pooled object of the previous
  // match, seeds the random sequence (randSeed must be non-negative), resets
  // the clock and ids, and empties the requests, grid, world and receivers.
  // Views of the previous match that still hold a unit (one never destroyed
  // before the match ended) must not use it afterwards.
  static void Init(IUnitViewFactory* factory, int32_t randSeed);
  // OnStart on every fighting unit (after the intro countdown).
  static void Start();
  // One frame: clock, world step, then the units requested during it.
  static void Update();

  // The unit is created at the end of the current frame, or by the next
  // explicit ProcessCreateUnitReqs. pos is copied.
  static void EnqueueCreateUnit(UID uid, SIDE side, const Props* props, const d2::Vector& pos);
  static void ProcessCreateUnitReqs();
  // Creates a unit at once. Returns null, creating nothing, for a kind
  // without a simulation class, a missing record, a side other than UP, DOWN
  // or NONE, or a projectile or shell kind not handed its flight record.
  static BaseUnit* CreateUnit(UID uid, SIDE side, const Props* props, const d2::Vector& pos);
  static int32_t GetNextUnitId();

  static void AddReceiver(MESSAGE_TYPE messageType, IReceiver* receiver);
  static void SendMessage(MESSAGE_TYPE messageType, std::span<const int32_t> o);

  // The live list of a side's fighting units; callers must not change it.
  static const std::vector<BaseUnit*>& GetUnitList(SIDE side) { return _unitsBySide.GetUnitList(side); }
  static int32_t GetUnitCount(SIDE side) { return _unitsBySide.GetUnitCount(side); }
  static int32_t GetCreateUnitReqsCount() { return static_cast<int32_t>(_createUnitReqs.size()); }

  static int32_t Frame() { return _frame; }
  static bool OddFrame() { return _oddFrame; }
  static bool EvenFrame() { return !_oddFrame; }
};

}  // namespace game
