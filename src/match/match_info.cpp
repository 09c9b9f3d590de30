/*
 * Stores both players and the mode, sides and match number for the next battle. The shorter
 * Setting draws a number and calls the longer one, which SettingPVP also uses before storing its
 * address and port.
 */
#include "match/match_info.h"

void PlayerInfo::Init(PLAYER_MODE playerMode, int64_t dbid, const std::string& name, int32_t elo,
                      game::NATION nation, const std::vector<UnitInfo>& unitInfos) {
  _playerMode = playerMode;
  _dbid = dbid;
  _name = name;
  _elo = elo;
  _nation = nation;
  _unitInfos = unitInfos;
}

std::array<PlayerInfo, 2> MatchInfo::_infos;
GAME_MODE MatchInfo::_gameMode = GAME_MODE::NONE;
game::SIDE MatchInfo::_mySide = game::SIDE::DOWN;
game::SIDE MatchInfo::_oppSide = game::SIDE::UP;
int32_t MatchInfo::_matchid = 0;
int32_t MatchInfo::_salary = 0;
std::string MatchInfo::_gameIp;
int32_t MatchInfo::_gamePort = 0;
std::mt19937 MatchInfo::_rand{std::random_device{}()};

void MatchInfo::Setting(GAME_MODE gameMode, game::SIDE mySide) {
  // Both bounds are inclusive, and the upper one is one below the int32_t maximum.
  std::uniform_int_distribution<int32_t> matchNumbers(1, 2147483646);
  Setting(gameMode, mySide, matchNumbers(_rand));
}

void MatchInfo::Setting(GAME_MODE gameMode, game::SIDE mySide, int32_t matchid) {
  _gameMode = gameMode;
  _mySide = mySide;
  _oppSide = mySide == game::SIDE::UP ? game::SIDE::DOWN : game::SIDE::UP;
  _matchid = matchid;
  // Cleared at each set-up, so a level must store its salary after calling Setting, not before.
  _salary = 0;
}

void MatchInfo::SettingPVP(GAME_MODE gameMode, game::SIDE mySide, int32_t matchid,
                           const std::string& gameIp, int32_t gamePort) {
  Setting(gameMode, mySide, matchid);
  _gameIp = gameIp;
  _gamePort = gamePort;
}
