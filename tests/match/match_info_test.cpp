/*
 * Checks how a match is set up and what is worked out from it: the side each player takes, the
 * match number, the random seed of the two armies and the gems paid. MatchInfo keeps its state in
 * static members, so what one test sets is still there for the next. The tests here therefore set
 * the fields they read first. The seed is a checksum over the unit lists, so unit order matters as
 * much as content.
 */
#include "match/match_info.h"

#include <gtest/gtest.h>

#include <set>

#include "match/gem_table.h"
#include "match/rand_seed.h"

namespace {

using game::NATION;
using game::SIDE;
using game::UID;

// Only UP yields DOWN as the opposing side; DOWN and NONE both yield UP. Me and Opponent return
// references into _infos, where index 0 is Up and index 1 is Down, so the address checks prove
// that they follow _mySide rather than hold copies.
TEST(MatchInfoTest, SettingPicksTheOpponentSide) {
  const struct {
    GAME_MODE mode;
    SIDE mySide;
    SIDE oppSide;
  } cases[] = {{GAME_MODE::LEVEL, SIDE::DOWN, SIDE::UP},
               {GAME_MODE::CUSTOM, SIDE::UP, SIDE::DOWN},
               {GAME_MODE::PVP, SIDE::NONE, SIDE::UP}};
  for (const auto& c : cases) {
    MatchInfo::Setting(c.mode, c.mySide, 77);
    EXPECT_EQ(MatchInfo::_gameMode, c.mode);
    EXPECT_EQ(MatchInfo::_mySide, c.mySide);
    EXPECT_EQ(MatchInfo::_oppSide, c.oppSide);
    EXPECT_EQ(MatchInfo::_matchid, 77);
  }
  MatchInfo::Setting(GAME_MODE::LEVEL, SIDE::DOWN);
  EXPECT_EQ(&MatchInfo::Me(), &MatchInfo::Down());
  EXPECT_EQ(&MatchInfo::Opponent(), &MatchInfo::Up());
  EXPECT_EQ(&MatchInfo::Up(), &MatchInfo::_infos[0]);
  EXPECT_EQ(&MatchInfo::Info(SIDE::DOWN), &MatchInfo::_infos[1]);
  MatchInfo::Setting(GAME_MODE::CUSTOM, SIDE::UP);
  EXPECT_EQ(&MatchInfo::Me(), &MatchInfo::Up());
}

// Leaving out the match number makes Setting draw one. Among 200 draws from about two billion
// values a repeat is very unlikely, so the bound of 190 catches a constant or barely varying
// source without failing by chance.
TEST(MatchInfoTest, MatchNumbersAreDrawnInRange) {
  std::set<int32_t> seen;
  for (int i = 0; i < 200; ++i) {
    MatchInfo::Setting(GAME_MODE::LEVEL, SIDE::DOWN);
    EXPECT_GE(MatchInfo::_matchid, 1);
    EXPECT_LE(MatchInfo::_matchid, 2147483646);
    seen.insert(MatchInfo::_matchid);
  }
  EXPECT_GT(seen.size(), 190u);
}

TEST(MatchInfoTest, SettingPvpStoresThePeer) {
  MatchInfo::SettingPVP(GAME_MODE::PVP, SIDE::UP, 5, "10.0.0.2", 7777);
  EXPECT_EQ(MatchInfo::_oppSide, SIDE::DOWN);
  EXPECT_EQ(MatchInfo::_gameIp, "10.0.0.2");
  EXPECT_EQ(MatchInfo::_gamePort, 7777);
}

TEST(PlayerInfoTest, InitSetsEverythingButTheUnitCountAndCopiesPositions) {
  PlayerInfo player;
  player._unitCount = 9;
  std::vector<UnitInfo> units = {UnitInfo(UID::U_Rifle, d2::Vector(-150, -950))};
  player.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "cpu", PlayerInfo::DUMMY_ELO, NATION::USA, units);
  // Changed after Init, so the -150 read below shows that player owns its own copy of the list.
  units[0].pos._x = 0;
  EXPECT_EQ(player._playerMode, PLAYER_MODE::AI);
  EXPECT_EQ(player._dbid, -1);
  EXPECT_EQ(player._name, "cpu");
  EXPECT_EQ(player._elo, 1000);
  EXPECT_EQ(player._nation, NATION::USA);
  EXPECT_EQ(player._unitCount, 9);
  ASSERT_EQ(player._unitInfos.size(), 1u);
  EXPECT_EQ(player._unitInfos[0].pos._x, -150);
}

PlayerInfo Army(std::initializer_list<UnitInfo> units) {
  PlayerInfo player;
  player._unitInfos = units;
  return player;
}

TEST(RandSeedTest, AdlerOverDownThenUpAsStored) {
  // Reference values computed by hand-rolled Adler-32 over (uid, x, y) words.
  const PlayerInfo none = Army({});
  EXPECT_EQ(GetRandSeed(none, none), 1);
  // Each word is added as an unsigned 32-bit number modulo 65521. With 1 as the rifle's word the
  // low sum runs 1, 2, 102, 127, since -200 becomes 4294967096, which leaves 25. The high sum is 2
  // + 102 + 127 = 231, and 231 * 65536 + 127 = 15138943.
  EXPECT_EQ(GetRandSeed(Army({UnitInfo(UID::U_Rifle, d2::Vector(100, -200))}), none), 15138943);
  const PlayerInfo down = Army({UnitInfo(UID::U_Sherman, d2::Vector(-150, -950))});
  const PlayerInfo up = Army({UnitInfo(UID::G_Rifle, d2::Vector(300, -1200))});
  // This checksum exceeds the int range and is folded back: the expected value fits 4098685439 -
  // 2147483647 = 1951201792.
  EXPECT_EQ(GetRandSeed(down, up), 1951201792);
  // The sides are not interchangeable.
  EXPECT_EQ(GetRandSeed(up, down), 1914632479);
}

TEST(RandSeedTest, ReorderingAnArmyChangesTheSeed) {
  const UnitInfo a(UID::U_Rifle, d2::Vector(-150, -950));
  const UnitInfo b(UID::U_Sherman, d2::Vector(250, -1450));
  const UnitInfo c(UID::U_MG, d2::Vector(-1050, -350));
  const PlayerInfo up = Army({c});
  // A plain sum would be equal for both orders; the high half of Adler-32 adds up the running
  // sums, so earlier words weigh more.
  EXPECT_NE(GetRandSeed(Army({a, b, c}), up), GetRandSeed(Army({b, a, c}), up));
  EXPECT_EQ(GetRandSeed(Army({a, b, c}), up), GetRandSeed(Army({a, b, c}), up));
}

TEST(RandSeedTest, ReadsTheCurrentSettings) {
  MatchInfo::Down()._unitInfos = {UnitInfo(UID::U_Sherman, d2::Vector(-150, -950))};
  MatchInfo::Up()._unitInfos = {UnitInfo(UID::G_Rifle, d2::Vector(300, -1200))};
  EXPECT_EQ(GetRandSeed(), 1951201792);
}

// A DOWN win pays 18 + 2 * level, so level 5 gives 28, and the ad version adds 100. Any other
// result pays a flat 10, or 100 with the ad, whatever the level.
TEST(GemTableTest, RewardsByResultAndLevel) {
  const struct {
    SIDE winner;
    int level;
    int win;
    int winAds;
  } cases[] = {{SIDE::DOWN, 1, 20, 120},  {SIDE::DOWN, 5, 28, 128}, {SIDE::DOWN, 40, 98, 198},
               {SIDE::UP, 1, 10, 100},    {SIDE::UP, 40, 10, 100},  {SIDE::NONE, 7, 10, 100}};
  for (const auto& c : cases) {
    EXPECT_EQ(GemTable::GetLevelWin(c.winner, c.level), c.win);
    EXPECT_EQ(GemTable::GetLevelWinAds(c.winner, c.level), c.winAds);
  }
  EXPECT_EQ(GemTable::GetLevelLose(), 0);
  EXPECT_EQ(GemTable::GetLevelDraw(), 0);
}

}  // namespace
