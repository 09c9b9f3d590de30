// The watcher's records of a battle: what it notes agrees with the battle
// (survivors, kills per side as the statistics count them, standing army
// values) and noting it changes nothing of the battle.
#include <gtest/gtest.h>

#include <vector>

#include "frozen_battles.h"
#include "game/props.h"
#include "game/stat.h"
#include "game/state_hash.h"
#include "match/battle_stats.h"
#include "match/headless_match.h"
#include "match/match_info.h"
#include "match/unit_watch.h"

namespace {

using game::SIDE;
using game::UID;

struct Matchup {
  const char* what;
  std::vector<UnitInfo> down;
  std::vector<UnitInfo> up;
};

std::vector<Matchup> Matchups() {
  auto join = [](std::vector<UnitInfo> a, const std::vector<UnitInfo>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  return {
      {"rifles against rifles", Row(UID::U_Rifle, 5, -2500), Row(UID::G_Rifle, 5, -2500)},
      {"tanks against infantry", Row(UID::U_Sherman, 2, -3000), Row(UID::G_Rifle, 6, -2000)},
      {"mortars and rifles against machine guns",
       join(Row(UID::U_Mortar, 2, -3500), Row(UID::U_Rifle, 4, -2500)), Row(UID::G_MG, 3, -2500)},
  };
}

struct Fought {
  HeadlessResult result;
  uint64_t hash = 0;
};

Fought Fight(const Matchup& m, game::IUnitViewFactory* factory, UnitWatch* watch) {
  PlayerInfo down;
  PlayerInfo up;
  down.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO, game::NATION::USA, m.down);
  up.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, game::NATION::GER, m.up);
  HeadlessOptions options;
  if (watch) options.afterFrame = [watch](int32_t frame) { watch->AfterFrame(frame); };
  bool ok = false;
  Fought run;
  run.result = RunHeadlessMatch(GAME_MODE::CUSTOM, down, up, factory, MatchServices{}, options, ok);
  EXPECT_TRUE(ok) << m.what;
  run.hash = game::StateHash();
  if (watch) watch->Finish(run.result.frame);
  return run;
}

int32_t ArmyValue(const std::vector<UnitInfo>& army) {
  int32_t value = 0;
  for (const UnitInfo& u : army) value += game::Stat::Get(u.uid)->_coin;
  return value;
}

TEST(UnitWatch, WatchingChangesNothingOfTheBattle) {
  LoadFrozenTable();
  for (const Matchup& m : Matchups()) {
    const Fought plain = Fight(m, nullptr, nullptr);
    UnitWatch watch(nullptr);
    const Fought watched = Fight(m, &watch, &watch);
    EXPECT_EQ(plain.result.frame, watched.result.frame) << m.what;
    EXPECT_EQ(plain.result.winSide, watched.result.winSide) << m.what;
    EXPECT_EQ(plain.hash, watched.hash) << m.what;
  }
}

TEST(UnitWatch, RecordsAgreeWithTheBattleAndItsStatistics) {
  LoadFrozenTable();
  for (const Matchup& m : Matchups()) {
    UnitWatch watch(nullptr);
    BattleStats stats(&watch);
    const Fought run = Fight(m, &stats, &watch);
    ASSERT_TRUE(run.result.finished) << m.what;

    std::array<int32_t, 2> alive{};
    std::array<int32_t, 2> kills{};
    std::array<int32_t, 2> standing{};
    for (const WatchedUnit& u : watch.Units()) {
      const auto side = static_cast<size_t>(u.side);
      ASSERT_LT(side, 2u) << m.what;
      EXPECT_LE(u.curHp, u.hp) << m.what;
      EXPECT_EQ(u.hp, game::Stat::Get(u.uid)->_hp) << m.what;
      if (u.alive) {
        ++alive[side];
        standing[side] += u.coin;
        EXPECT_GT(u.curHp, 0) << m.what;
      } else {
        EXPECT_EQ(u.curHp, 0) << m.what;
        EXPECT_EQ(u.state, game::STATE::DEAD) << m.what;
      }
      kills[side] += u.kills;
    }
    EXPECT_EQ(alive[static_cast<size_t>(SIDE::DOWN)], run.result.downCount) << m.what;
    EXPECT_EQ(alive[static_cast<size_t>(SIDE::UP)], run.result.upCount) << m.what;
    for (const SIDE side : {SIDE::UP, SIDE::DOWN}) {
      EXPECT_EQ(kills[static_cast<size_t>(side)], stats.Total(side).kills) << m.what;
      EXPECT_EQ(watch.Standing()[static_cast<size_t>(side)], standing[static_cast<size_t>(side)]) << m.what;
    }
    // Someone did the killing.
    EXPECT_GT(kills[0] + kills[1], 0) << m.what;

    // The series: the whole armies first, the survivors last, frames rising.
    const std::vector<ValueSample>& series = watch.Series();
    ASSERT_GE(series.size(), 2u) << m.what;
    EXPECT_EQ(series.front().value[static_cast<size_t>(SIDE::DOWN)], ArmyValue(m.down)) << m.what;
    EXPECT_EQ(series.front().value[static_cast<size_t>(SIDE::UP)], ArmyValue(m.up)) << m.what;
    EXPECT_EQ(series.back().value, watch.Standing()) << m.what;
    EXPECT_EQ(series.back().frame, run.result.frame) << m.what;
    for (size_t i = 1; i < series.size(); ++i) EXPECT_LT(series[i - 1].frame, series[i].frame) << m.what;
  }
}

TEST(UnitWatch, NearestFindsOnlyLivingUnitsWithinReach) {
  LoadFrozenTable();
  const Matchup m = Matchups().front();
  UnitWatch watch(nullptr);
  Fight(m, &watch, &watch);
  const WatchedUnit* dead = nullptr;
  const WatchedUnit* living = nullptr;
  for (const WatchedUnit& u : watch.Units()) (u.alive ? living : dead) = &u;
  ASSERT_NE(dead, nullptr);
  ASSERT_NE(living, nullptr);
  EXPECT_EQ(watch.Nearest(living->x + 30, living->y - 20, 200), living);
  EXPECT_EQ(watch.Nearest(living->x + 300, living->y, 200), nullptr);
  const WatchedUnit* nearDead = watch.Nearest(dead->x, dead->y, 1);
  EXPECT_TRUE(nearDead == nullptr || nearDead->alive);
  EXPECT_EQ(watch.Find(-1), nullptr);
  EXPECT_EQ(watch.Find(1 << 20), nullptr);
}

}  // namespace

namespace {

TEST(UnitWatch, LeadChangesAreTheSamplesWhereAnotherSideTakesTheLead) {
  auto s = [](int32_t frame, int32_t down, int32_t up) {
    ValueSample v;
    v.frame = frame;
    v.value[static_cast<size_t>(game::SIDE::DOWN)] = down;
    v.value[static_cast<size_t>(game::SIDE::UP)] = up;
    return v;
  };
  const struct {
    const char* what;
    std::vector<ValueSample> series;
    std::vector<int32_t> changes;
  } cases[] = {
      {"nothing", {}, {}},
      {"one side ahead throughout", {s(0, 10, 5), s(25, 8, 5), s(50, 8, 0)}, {}},
      {"even throughout", {s(0, 5, 5), s(25, 3, 3)}, {}},
      {"overtaken once", {s(0, 10, 5), s(25, 4, 5), s(50, 0, 5)}, {25}},
      {"a tie is no change", {s(0, 10, 5), s(25, 5, 5), s(50, 6, 5)}, {}},
      {"a tie, then the other side", {s(0, 10, 5), s(25, 5, 5), s(50, 4, 5)}, {50}},
      {"back and forth", {s(0, 5, 6), s(25, 7, 6), s(50, 5, 6), s(75, 9, 6)}, {25, 50, 75}},
      {"even start, then a leader", {s(0, 5, 5), s(25, 4, 5)}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadChangeFrames(c.series), c.changes) << c.what;
}

}  // namespace
