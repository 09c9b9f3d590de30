#pragma once
// The match settings: what the lobby, the custom battle and the stage
// editor hand to the battle scene. MatchInfo is static and outlives scene
// changes; each match set-up refills both players and calls one Setting form.
//
// Positions in a player's unit list are stored as that side sees its own
// half: the DOWN army as placed on the lower half, the UP army as if it stood
// on the lower half too. The match rules mirror the UP army to (-x, -y) when
// they create it.

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/check.h"
#include "core/vector.h"
#include "game/enums.h"

enum class GAME_MODE : int32_t { NONE = 0, LEVEL = 1, CUSTOM = 2, PVP = 3, REPLAY = 4 };

enum class PLAYER_MODE : int32_t { NONE = 0, INPUT = 1, AI = 2, NETWORK = 3, REPLAY = 4 };

// One deployed unit: its kind and its own copy of the position, hundredths.
class UnitInfo {
 public:
  game::UID uid = game::UID::None;
  d2::Vector pos;

  UnitInfo() = default;
  UnitInfo(game::UID uid_, const d2::Vector& pos_) : uid(uid_), pos(pos_) {}
};

// One side's player. The battle reads only _nation and _unitInfos.
class PlayerInfo {
 public:
  static constexpr int64_t AI_DB_ID = -1;
  static constexpr int32_t DUMMY_ELO = 1000;

  PLAYER_MODE _playerMode = PLAYER_MODE::NONE;
  int64_t _dbid = 0;
  std::string _name;
  int32_t _elo = 0;
  game::NATION _nation = game::NATION::NONE;
  int32_t _unitCount = 0;
  std::vector<UnitInfo> _unitInfos;

  // Sets every field but _unitCount.
  void Init(PLAYER_MODE playerMode, int64_t dbid, const std::string& name, int32_t elo,
            game::NATION nation, const std::vector<UnitInfo>& unitInfos);
};

class MatchInfo {
 public:
  // Indexed by SIDE: UP = 0, DOWN = 1.
  static std::array<PlayerInfo, 2> _infos;
  static GAME_MODE _gameMode;
  static game::SIDE _mySide;
  static game::SIDE _oppSide;
  static int32_t _matchid;
  // The money the level gave the player's army (LEVEL mode; 0 when unknown),
  // for the result's star rating.
  static int32_t _salary;
  static std::string _gameIp;
  static int32_t _gamePort;
  // Draws match numbers only; never used by the battle.
  static std::mt19937 _rand;

  static PlayerInfo& Me() { return Info(_mySide); }
  static PlayerInfo& Opponent() { return Info(_oppSide); }
  static PlayerInfo& Down() { return _infos[1]; }
  static PlayerInfo& Up() { return _infos[0]; }
  // side must be UP or DOWN.
  static PlayerInfo& Info(game::SIDE side) {
    D2_REQUIRE(side == game::SIDE::UP || side == game::SIDE::DOWN, "side must be UP or DOWN");
    return _infos[static_cast<size_t>(side)];
  }

  // With a match number drawn uniformly from [1, 2147483646].
  static void Setting(GAME_MODE gameMode, game::SIDE mySide);
  // _oppSide becomes DOWN when mySide is UP and UP otherwise.
  static void Setting(GAME_MODE gameMode, game::SIDE mySide, int32_t matchid);
  static void SettingPVP(GAME_MODE gameMode, game::SIDE mySide, int32_t matchid,
                         const std::string& gameIp, int32_t gamePort);
};
