#pragma once
// How many units one side may bring into a battle: the one limit every
// reader of armies, stages, battle files and batch lines checks, and the
// custom battle and the game's command line with them.
//
// A battle's cost grows faster than its size once the field fills (every
// shell's splash finds more units, every unit more neighbours to push), so
// the limit is set where the heaviest battle still finishes in seconds: at
// 2000 a side of massed artillery, rocket launchers and half-tracks against
// the same, one battle takes about 4 s on one core, at 3000 a side 26 s and
// at 5000 more than four minutes (docs/limits.md). Every shipped stage holds
// fewer than 100 units; the money cap of a level cannot buy more than this
// many of the cheapest kind either way. Units a battle creates while it is
// fought (projectiles, shells, passengers leaving a half-track) are not
// counted: they are bounded by the units that make them.

#include <cstddef>
#include <cstdint>
#include <string>

namespace game {

inline constexpr int32_t MAX_UNITS_PER_SIDE = 2000;

// The end of the line a reader refuses an army with: "the limit is 2000
// units a side".
inline std::string UnitLimitText() {
  return "the limit is " + std::to_string(MAX_UNITS_PER_SIDE) + " units a side";
}

// "2500 units on one side; the limit is 2000 units a side".
inline std::string TooManyUnits(size_t count) {
  return std::to_string(count) + " units on one side; " + UnitLimitText();
}

}  // namespace game
