/*
 * Builds a placed-unit entry and tests whether an engine point falls on its square footprint.
 */
#include "setup/unit_info_obj.h"

#include "game/stat.h"
#include "view/util.h"

UnitInfoObj::UnitInfoObj(game::UID uid_, const d2::Vector& pos_, engine::GameObject* obj_)
    : UnitInfo(uid_, pos_), obj(obj_) {}

bool UnitInfoObj::CheckInRect(const glm::vec3& q) const {
  const game::Props* props = game::Stat::Get(uid);
  if (props == nullptr) return false;
  const float half = Util::ToFloat(props->_width) / 2.0f;
  const float px = Util::ToFloat(pos._x);
  const float py = Util::ToFloat(pos._y);
  // The stored y is compared with the engine's z, so the height q.y plays no part.
  return px - half <= q.x && q.x <= px + half && py - half <= q.z && q.z <= py + half;
}
