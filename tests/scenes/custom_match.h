#pragma once
// The small custom battles the scene tests play: a row of `count` units of
// one kind at height `y`, 400 apart from x = -1000, and two such armies set
// as the next battle, the Americans below against the Germans above.

#include <vector>

#include "game/enums.h"
#include "match/match_info.h"

inline std::vector<UnitInfo> Units(game::UID uid, int count, int y) {
  std::vector<UnitInfo> out;
  for (int i = 0; i < count; ++i) out.emplace_back(uid, d2::Vector(-1000 + 400 * i, y));
  return out;
}

inline void SetCustomMatch(const std::vector<UnitInfo>& down, const std::vector<UnitInfo>& up) {
  MatchInfo::Down().Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO, game::NATION::USA, down);
  MatchInfo::Up().Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, game::NATION::GER, up);
  MatchInfo::Setting(GAME_MODE::CUSTOM, game::SIDE::DOWN);
}
