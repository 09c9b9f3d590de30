#pragma once
// The one-line JSON form of a match result, shared by the command line's
// "battle --json" and the game's "--result FILE", so that the two can be
// compared as text:
//   {"winner": "DOWN", "frame": 812, "seconds": 32.48, "seed": 1234,
//    "hash": "00112233445566778899", "up": 0, "down": 3,
//    "survivors": {"UP": {}, "DOWN": {"U_Rifle": 3}}}
// winner is UP, DOWN, NONE (a draw) or UNFINISHED. The counts and survivors
// are read from the simulation as it stands, so call it right after the
// deciding frame.

#include <cstdint>
#include <string>

#include "game/enums.h"

// "UP", "DOWN", "NONE", or "UNFINISHED" when the match did not end.
const char* WinnerName(bool finished, game::SIDE winSide);
// 16 lower-case hex digits.
std::string HashText(uint64_t hash);
// Without a line end.
std::string MatchResultJson(bool finished, game::SIDE winSide, int32_t frame, int32_t seed, uint64_t hash);
