/*
 * Digests the global simulation state by feeding chosen fields, one by one, into a running hash.
 * The order of the fields and of the bodies is part of the result, so changing either makes
 * earlier stored hashes useless.
 */
#include "game/state_hash.h"

#include "core/physics.h"
#include "core/rand.h"
#include "game/base_unit.h"
#include "game/game_logic.h"

namespace game {

namespace {

class Fnv1a {
 public:
  void Add(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    // The low byte goes first whatever the machine's byte order: 256 is fed as 0, 1, 0, 0.
    for (int shift = 0; shift < 32; shift += 8) {
      _h ^= (u >> shift) & 0xFFu;
      _h *= 0x100000001B3ull;
    }
  }
  uint64_t Value() const { return _h; }

 private:
  uint64_t _h = 0xCBF29CE484222325ull;
};

}  // namespace

uint64_t StateHash() {
  Fnv1a h;
  h.Add(GameLogic::_frame);
  h.Add(d2::Rand::_index);
  h.Add(GameLogic::_unitId);
  const auto& bodies = d2::Physics::_units;
  h.Add(static_cast<int32_t>(bodies.size()));
  for (const d2::Unit* body : bodies) {
    // Every body of a battle is a BaseUnit.
    const auto* u = static_cast<const BaseUnit*>(body);
    h.Add(u->_id);
    h.Add(static_cast<int32_t>(u->_props->_uid));
    h.Add(static_cast<int32_t>(u->_side));
    h.Add(static_cast<int32_t>(u->_state));
    h.Add(u->_pos._x);
    h.Add(u->_pos._y);
    h.Add(u->_rotation);
    h.Add(u->_turretRotation);
    h.Add(u->_curHp);
    h.Add(u->_altitude);
    h.Add(u->_targetId);
    h.Add(u->_lastAttackFrame);
  }
  return h.Value();
}

}  // namespace game
