#pragma once
// A 64-bit digest of the simulation's state, to tell from the outside whether
// two runs of a battle are still the same battle.
//
// FNV-1a over explicitly serialised little-endian 32-bit fields, never raw
// struct bytes: the frame number, the random cursor, the last unit id and the
// number of bodies; then, for every body in world order: id, uid, side,
// state, position x and y, rotation, turret rotation, hit points, altitude,
// target id and last attack frame.

#include <cstdint>

namespace game {

uint64_t StateHash();

}  // namespace game
