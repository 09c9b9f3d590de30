/*
 * On death a half-track tells its view, then queues its riflemen through GameLogic, which creates
 * them after the world step.
 */
#include "game/half_track_unit.h"

#include "core/pool.h"
#include "game/game_logic.h"
#include "game/stat.h"

namespace game {

HalfTrackUnit* HalfTrackUnit::Create() { return d2::Pool<HalfTrackUnit>::Instance().Acquire(); }

void HalfTrackUnit::OnDie(ATTACK_TYPE attackType) {
  _view->OnDie(attackType);
  for (int32_t idx = 0; idx < kDismounts; ++idx) CreateUnit(idx);
}

void HalfTrackUnit::CreateUnit(int32_t idx) {
  UID kind = UID::None;
  if (_props->_nation == NATION::USA) {
    kind = UID::U_Rifle;
  } else if (_props->_nation == NATION::GER) {
    kind = UID::G_Rifle;
  }
  // For a DOWN vehicle at (1000, 2000), idx 2 gives (900, 1850).
  const auto& offsets = _side == SIDE::DOWN ? _downPosList : _upPosList;
  const d2::Vector pos(_pos._x + offsets[idx][0], _pos._y + offsets[idx][1]);
  // With neither nation, kind stays None and GameLogic creates nothing for it.
  GameLogic::EnqueueCreateUnit(kind, _side, Stat::Get(kind), pos);
}

void HalfTrackUnit::DestroyUnit() {
  DestroyBase();
  d2::Pool<HalfTrackUnit>::Instance().Release(this);
}

}  // namespace game
