#pragma once
// The armies the set-up screens remember in the settings store, so that the
// last army of a level (and both armies of the custom battle) stand again
// after the battle, a retry, going home or a restart of the game.
//
// An army is stored as text: one "uid,x,y" entry per unit in placement
// order, positions in hundredths as placed, entries separated by ';'.
// Nothing read back is trusted: an entry that does not read, names a kind
// the player cannot deploy or stands outside the rows given makes the whole
// army unreadable, and the screen then drops it with a log line rather than
// show part of it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "match/match_info.h"

namespace setup {

std::string FormatArmy(const std::vector<UnitInfo>& units);
// Reads an army whose positions lie in x [-2600, 2600] and y [minY, maxY];
// false with the reason otherwise. An empty text is an empty army.
bool ParseArmy(std::string_view text, int32_t minY, int32_t maxY, std::vector<UnitInfo>& units, std::string& reason);

}  // namespace setup
