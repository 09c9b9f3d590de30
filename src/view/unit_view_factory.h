#pragma once
// The view factory of a battle scene: a unit's view is a pooled copy of its
// kind's template (Res) taken from the scene's MyPool, answering through the
// UnitController the template carries. Views go back to the pool at
// OnDestroyUnit, so once a battle has as many copies as it ever uses at once
// no view is made or destroyed.
//
// A kind without a template, or whose template has no UnitController, gets
// no view (the simulation then uses its null view); the first such request
// of each kind logs one line naming it.

#include <array>

#include "game/enums.h"
#include "game/unit_view.h"

class UnitController;

class PooledViewFactory : public game::IUnitViewFactory {
 public:
  game::IUnitView* OnCreate(game::UID uid) override;

  // The same without the factory object.
  static UnitController* Create(game::UID uid);

 private:
  std::array<bool, game::UID_COUNT> _reported{};
};
