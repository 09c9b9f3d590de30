#pragma once
// The battle's random seed, derived from the two deployments so that the same
// two armies always fight the same battle.

#include <cstdint>

#include "match/match_info.h"

// Adler-32 over uid, x and y of every DOWN unit in list order, then of every
// UP unit (positions as stored, before the UP army is mirrored), taken as an
// unsigned number modulo 2147483647. Reordering either army changes it.
int32_t GetRandSeed(const PlayerInfo& down, const PlayerInfo& up);
// The seed of the current match settings.
int32_t GetRandSeed();
