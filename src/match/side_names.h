#pragma once
// What the player reads for the two sides of a match, the same on every
// screen (lobby, custom battle, battle screen, result): in the campaign "Your
// army" and "The opponent"; in any other match the two armies by the half of
// the field they were placed on, "Lower army" and "Upper army". The texts
// are language-table keys.
#include "game/enums.h"
#include "match/match_info.h"

namespace sides {

inline const char* Name(GAME_MODE mode, game::SIDE side) {
  if (mode == GAME_MODE::LEVEL) return side == game::SIDE::DOWN ? "Your army" : "The opponent";
  return side == game::SIDE::DOWN ? "Lower army" : "Upper army";
}

// The result line of a match that is not a level. The result popup puts it
// in its title and tells only the battle's length beneath it.
inline const char* WinsKey(game::SIDE winner) {
  if (winner == game::SIDE::DOWN) return "The lower army wins";
  if (winner == game::SIDE::UP) return "The upper army wins";
  return "Draw";
}

}  // namespace sides
