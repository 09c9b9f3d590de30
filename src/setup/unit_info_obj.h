#pragma once
// A placed unit on a set-up screen: its kind and position (the match's
// UnitInfo) and the figure that shows it on the battlefield.
//
// The entry owns nothing: whoever removes it destroys the figure. The figure
// is held weakly, so an entry whose figure went with its scene reads as
// having none instead of pointing at freed memory.
#include <glm/glm.hpp>

#include "engine/game_object.h"
#include "engine/object.h"
#include "match/match_info.h"

class UnitInfoObj : public UnitInfo {
 public:
  engine::WeakRef<engine::GameObject> obj;

  UnitInfoObj(game::UID uid_, const d2::Vector& pos_, engine::GameObject* obj_);

  // Whether q (an engine point) lies in the square of the kind's width
  // around the stored position, edges included. A kind without a balance
  // record has no square.
  bool CheckInRect(const glm::vec3& q) const;
};
